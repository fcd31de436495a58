// Fog, shadows, anti-aliasing and the sky, each against its off state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gl_scene.h"
#include "platform/render/skybox.h"

namespace Kestrel::Engine {
namespace {

using GLEffectsTest = GLScene;

TEST_F(GLEffectsTest, ExponentialFogTakesFarSurfacesToTheFogColour) {
    AddCamera({0, 0, 0});
    GameObject& wall = AddMesh("Wall", Square(400), Unlit({1, 0, 0, 1}), {0, 0, 5}, Euler(-90, 0, 0));
    RenderSettings& rs = rt.activeScene()->renderSettings;
    rs.fog = true;
    rs.fogColor = {0.2f, 0.6f, 1.0f, 1};
    rs.fogDensity = 0.02f;
    for (float distance : {5.0f, 40.0f, 300.0f}) {
        wall.transform().set_position({0, 0, distance});
        Draw();
        const float f = std::exp(-rs.fogDensity * distance);  // share of the surface's own colour
        const auto px = At(kWidth / 2, kHeight / 2);
        EXPECT_NEAR(px.r, 255 * (f + (1 - f) * 0.2f), 3) << distance << " m";
        EXPECT_NEAR(px.g, 255 * (1 - f) * 0.6f, 3) << distance << " m";
        EXPECT_NEAR(px.b, 255 * (1 - f), 3) << distance << " m";
    }
    rs.fog = false;
    Draw();
    EXPECT_EQ(At(kWidth / 2, kHeight / 2).r, 255);
    EXPECT_EQ(At(kWidth / 2, kHeight / 2).b, 0);
}

TEST_F(GLEffectsTest, ABoxShadowsTheGroundWhenShadowsAreOn) {
    // Looking straight down at a white ground; a floating box, the sun 45° from the vertical,
    // so the box's shadow falls 10 m to the side of it (about 10 pixels across).
    Camera& cam = AddCamera({0, 40, 0}, Euler(90, 0, 0));
    GameObject& ground = AddMesh("Ground", Square(100), Lit({1, 1, 1, 1}), {0, 0, 0});
    GameObject& box = AddMesh("Box", Box({4, 4, 4}), Lit({1, 1, 1, 1}), {0, 10, 0});
    AddMesh("FarAway", Box({4, 4, 4}), Lit({1, 1, 1, 1}), {400, 10, 400});  // can shadow nothing in view
    AddSun(LookRotation({1, -1, 0}));
    rt.quality().shadows = ShadowQuality::HardOnly;
    Draw();
    int sx = 0, sy = 0, lx = 0, ly = 0;
    PixelOf(cam, {10, 0, 0}, sx, sy);
    PixelOf(cam, {-10, 0, 0}, lx, ly);
    const int lit = static_cast<int>(255 * (0.2f + std::cos(45 * kDeg2Rad)) + 0.5f);
    const int shade = static_cast<int>(255 * 0.2f + 0.5f);
    const struct { ShadowQuality quality; bool cast, receive, shadowed; } cases[] = {
        {ShadowQuality::HardOnly, true, true, true}, {ShadowQuality::All, true, true, true},
        {ShadowQuality::Disable, true, true, false}, {ShadowQuality::All, false, true, false},
        {ShadowQuality::All, true, false, false},
    };
    for (const auto& c : cases) {
        rt.quality().shadows = c.quality;
        box.GetComponent<MeshRenderer>()->castShadows = c.cast;
        ground.GetComponent<MeshRenderer>()->receiveShadows = c.receive;
        Draw();
        const int q = static_cast<int>(c.quality);
        EXPECT_NEAR(At(lx, ly).r, lit, 2) << "ground in the sun, case " << q << c.cast << c.receive;
        EXPECT_NEAR(At(sx, sy).r, c.shadowed ? shade : lit, 2) << "ground under the box, case " << q << c.cast << c.receive;
        EXPECT_NEAR(At(sx + 2, sy + 2).r, c.shadowed ? shade : lit, 2) << "no acne inside the shadow";
        EXPECT_NEAR(At(lx + 2, ly + 2).r, lit, 2) << "no acne in the sun";
    }
    rt.quality().shadows = ShadowQuality::All;
    Draw();
    EXPECT_EQ(renderer->stats().shadowCasters, 2) << "the ground and the box; not the far box";
}

TEST_F(GLEffectsTest, AClosedCasterCastsFromItsFacesTowardTheSunAndAnOpenOneFromBoth) {
    // A one-sided square floating over the ground: a closed caster is drawn into the shadow map
    // from the faces toward the sun alone, so the square casts when it faces the sun and not
    // when it faces away; an open caster casts either way.
    Camera& cam = AddCamera({0, 40, 0}, Euler(90, 0, 0));
    AddMesh("Ground", Square(100), Lit({1, 1, 1, 1}), {0, 0, 0});
    AddSun(LookRotation({0, -1, 1}));
    rt.quality().shadows = ShadowQuality::HardOnly;
    Draw();
    int x = 0, y = 0, lx = 0, ly = 0;
    PixelOf(cam, {0, 0, 10}, x, y);  // where the square's shadow falls, 10 m off along the rays
    PixelOf(cam, {15, 0, 10}, lx, ly);
    const struct { bool facesSun, closed, shadowed; } cases[] = {
        {true, true, true}, {false, true, false}, {true, false, true}, {false, false, true},
    };
    for (const auto& c : cases) {
        GameObject& square = AddMesh("Square", Square(6, !c.facesSun), Lit({1, 1, 1, 1}), {0, 10, 0});
        square.GetComponent<MeshRenderer>()->closedCaster = c.closed;
        Draw();
        const int lit = At(lx, ly).r;
        if (c.shadowed) EXPECT_LT(At(x, y).r, lit - 60) << c.facesSun << c.closed;
        else EXPECT_NEAR(At(x, y).r, lit, 2) << c.facesSun << c.closed;
        square.SetActive(false);
    }
}

TEST_F(GLEffectsTest, AThinLineStaysUnbrokenFarAwayWhereAPlainOneBreaksIntoDashes) {
    // A white line a centimetre wide on the ground, running away from the camera: a tenth of a
    // pixel wide 10 m off, it leaves most rows it crosses empty when drawn as it is.
    Camera& cam = AddCamera({0, 1, 0}, Euler(10, 0, 0));
    auto line = std::make_shared<Mesh>();
    const float w = 0.005f;  // half width
    line->positions = {{-w, 0, 5}, {w, 0, 5}, {w, 0, 200}, {-w, 0, 200}};
    line->uvs = {{-w, 0}, {w, 0}, {w, 0}, {-w, 0}};  // offsets from the line's middle
    line->indices = {0, 2, 1, 0, 3, 2};
    line->RecalculateNormals();
    auto unlit = Unlit({1, 1, 1, 1});
    AddMesh("Line", line, unlit, {0, 0, 0});
    Draw();
    int x = 0, nearRow = 0, farRow = 0;
    PixelOf(cam, {0, 0, 6}, x, nearRow);
    PixelOf(cam, {0, 0, 100}, x, farRow);
    ASSERT_GT(nearRow - farRow, 10);
    // The rows the line crosses that show it at all, and its brightest pixel.
    auto rowsShown = [&](int& brightest) {
        int shown = 0;
        brightest = 0;
        for (int y = farRow; y <= nearRow; ++y) {
            int row = 0;
            for (int c = x - 3; c <= x + 3; ++c) row = std::max(row, At(c, y).r);
            if (row > 3) ++shown;
            brightest = std::max(brightest, row);
        }
        return shown;
    };
    const int rows = nearRow - farRow + 1;
    int brightest = 0;
    EXPECT_LT(rowsShown(brightest), rows / 2) << "a plain line breaks up";
    unlit->thinLines = true;
    Draw();
    EXPECT_EQ(rowsShown(brightest), rows) << "a thin line shows in every row";
    EXPECT_LT(brightest, 128) << "and only as bright as the share of a pixel it covers";
}

TEST_F(GLEffectsTest, EachAntiAliasingMethodBlendsEdgesWhereNoneGivesHardOnes) {
    AddCamera({0, 0, 0});
    AddMesh("Cube", Box(), Unlit({1, 0, 0, 1}), {0, 0, 4}, Euler(0, 0, 30));
    auto countBlended = [this] {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (int r = At(x, y).r; r > 10 && r < 245) ++n;
        return n;
    };
    Draw();
    EXPECT_EQ(countBlended(), 0);
    EXPECT_EQ(renderer->samples(), 0);
    const AntiAliasingMethod automatic =
        renderer->softwareRasteriser() ? AntiAliasingMethod::PostProcess : AntiAliasingMethod::Multisample;
    const struct { AntiAliasingMethod asked, used; } cases[] = {
        {AntiAliasingMethod::Multisample, AntiAliasingMethod::Multisample},
        {AntiAliasingMethod::PostProcess, AntiAliasingMethod::PostProcess},
        {AntiAliasingMethod::Automatic, automatic},
    };
    for (const auto& c : cases) {
        const int k = static_cast<int>(c.asked);
        rt.quality().antiAliasing = 2;
        rt.quality().antiAliasingMethod = c.asked;
        Draw();
        EXPECT_EQ(renderer->antiAliasingUsed(), c.used) << k;
        if (c.used == AntiAliasingMethod::Multisample) EXPECT_GE(renderer->samples(), 2) << k;
        else EXPECT_EQ(renderer->samples(), 0) << k;
        const int blended = countBlended();
        EXPECT_GT(blended, 20) << k;
        EXPECT_EQ(At(kWidth / 2, kHeight / 2).r, 255) << "the face's inside stays as drawn, " << k;
        EXPECT_EQ(At(2, 2).r, 0) << "and the background, " << k;
        rt.quality().antiAliasing = 0;
        Draw();
        EXPECT_EQ(countBlended(), 0) << "switching off drops the anti-aliasing, " << k;
        EXPECT_EQ(renderer->antiAliasingUsed(), AntiAliasingMethod::Automatic) << k;
    }
}

TEST_F(GLEffectsTest, EachAntiAliasingMethodSmoothsAShallowEdgeAlongItsWholeLength) {
    // A red face whose top edge climbs one pixel in about twenty across the frame: its stairs are
    // long runs, which only following the edge to its ends can turn into a ramp.
    AddCamera({0, 0, 0});
    AddMesh("Face", Box({20, 20, 0.1f}), Unlit({1, 0, 0, 1}), {0, -10, 20}, Euler(0, 0, 3));
    auto rampColumns = [this] {
        int columns = 0;
        for (int x = 20; x < kWidth - 20; ++x)
            for (int y = 0; y < height; ++y)
                if (int r = At(x, y).r; r > 25 && r < 230) {
                    ++columns;
                    break;
                }
        return columns;
    };
    Draw();
    EXPECT_EQ(rampColumns(), 0);
    for (AntiAliasingMethod method : {AntiAliasingMethod::Multisample, AntiAliasingMethod::PostProcess}) {
        rt.quality().antiAliasing = 2;
        rt.quality().antiAliasingMethod = method;
        Draw();
        EXPECT_GT(rampColumns(), (kWidth - 40) / 2) << static_cast<int>(method);
    }
}

TEST_F(GLEffectsTest, TheSkyHasItsGradientAndASunDiscTurnedByRotation) {
    Camera& cam = AddCamera({0, 0, 0});
    auto sky = std::make_shared<Material>("sky", Color{1, 1, 1, 1}, ShaderKind::Sky);
    sky->SetColor("_TopColor", {0, 0, 1, 1});
    sky->SetColor("_HorizonColor", {1, 0, 0, 1});
    sky->SetColor("_GroundColor", {0.5f, 0.5f, 0.5f, 1});
    sky->SetColor("_SunColor", {0, 1, 0, 1});
    sky->SetFloat("_SunSize", 3);
    sky->SetFloat("_SunElevation", 0);
    sky->SetFloat("_Rotation", 180);  // behind the camera
    cam.gameObject().AddComponent<Skybox>().material = sky;

    Draw();
    const auto horizon = At(kWidth / 2, kHeight / 2);
    EXPECT_NEAR(horizon.r, 255, 10);  // the centre row sits half a pixel off the horizon
    EXPECT_NEAR(horizon.g, 0, 10);
    EXPECT_LT(At(kWidth / 2, kHeight - 1).r, 250) << "toward the ground below the horizon";
    cam.transform().set_rotation(Euler(-90, 0, 0));  // looking straight up
    Draw();
    EXPECT_EQ(At(kWidth / 2, kHeight / 2).b, 255);
    EXPECT_EQ(At(kWidth / 2, kHeight / 2).r, 0);

    cam.transform().set_rotation(Quat::Identity());
    for (float rotation : {20.0f, -20.0f}) {
        sky->SetFloat("_Rotation", rotation);
        Draw();
        int x = 0, y = 0;
        PixelOf(cam, Euler(0, rotation, 0) * Vec3{0, 0, 100}, x, y);
        EXPECT_EQ(rotation > 0, x > kWidth / 2) << "a positive turn carries the sun toward +x";
        EXPECT_EQ(At(x, y).g, 255) << "the disc at " << rotation << "°";
        EXPECT_LT(At(kWidth / 2, kHeight / 2).g, 128) << "and not straight ahead";
    }

    AddMesh("Cube", Box(), Lit({1, 1, 1, 1}), {0, 0, 5});  // geometry covers the sky
    Draw();
    EXPECT_LT(At(kWidth / 2, kHeight / 2).r, 150);
}

TEST_F(GLEffectsTest, CloudsCoverPartOfTheSkyAndTurnWithIt) {
    Camera& cam = AddCamera({0, 0, 0}, Euler(-40, 0, 0));  // looking up into the deck
    auto sky = std::make_shared<Material>("sky", Color{1, 1, 1, 1}, ShaderKind::Sky);
    sky->SetColor("_TopColor", {0, 0, 1, 1});
    sky->SetColor("_HorizonColor", {0, 0, 1, 1});
    sky->SetFloat("_SunSize", 0);
    cam.gameObject().AddComponent<Skybox>().material = sky;
    // The share of cloud-coloured (red) pixels, and the frame's red channel.
    auto frame = [&](float cover, float rotation, std::vector<int>& reds) {
        sky->SetColor("_CloudColor", {1, 0, 0, cover});
        sky->SetFloat("_Rotation", rotation);
        Draw();
        reds.clear();
        int cloudy = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                reds.push_back(At(x, y).r);
                if (At(x, y).r > 128) ++cloudy;
            }
        return static_cast<float>(cloudy) / static_cast<float>(width * height);
    };
    std::vector<int> clear, start, turned, fullTurn;
    EXPECT_EQ(frame(0, 0, clear), 0) << "no cover, no clouds";
    const float share = frame(0.5f, 0, start);
    EXPECT_GT(share, 0.1f);
    EXPECT_LT(share, 0.9f);
    frame(0.5f, 25, turned);
    int moved = 0;
    for (size_t i = 0; i < start.size(); ++i) moved += std::abs(start[i] - turned[i]) > 64;
    EXPECT_GT(moved, static_cast<int>(start.size() / 20)) << "the deck turns with _Rotation";
    frame(0.5f, 25 + 360, fullTurn);
    int differ = 0;
    for (size_t i = 0; i < turned.size(); ++i) differ += std::abs(turned[i] - fullTurn[i]) > 2;
    EXPECT_LT(differ, static_cast<int>(turned.size() / 200)) << "a whole turn brings the same sky back";
}

}  // namespace
}  // namespace Kestrel::Engine
