/*
 * Draws small scenes through the GL renderer, reads each frame back and checks chosen pixels, the
 * draw statistics and the reported errors. A fixture test begins with an empty runtime and a fresh
 * renderer, with anti-aliasing and shadows off, then adds a camera and objects and calls Draw.
 * Draw fills the pixel buffer that At reads and the frame size that PixelOf projects with, so both
 * belong after it. Objects stand where a wrong result would change the colour of a checked pixel.
 * The last test uses neither the fixture nor a context.
 */
#include "platform/render/gl_renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "gl_scene.h"
#include "platform/render/particle_system.h"
#include "platform/render/shader_warmer.h"

namespace Kestrel::Engine {
namespace {

using GLRendererTest = GLScene;

MATCHER_P3(IsRgb, r, g, b, "") {
    *result_listener << "pixel (" << arg.r << ", " << arg.g << ", " << arg.b << ")";
    // Two steps of slack per channel absorb rounding: a half blend of 255 is 127.5 and may be
    // stored as 127 or 128. Alpha is not compared, so a test that cares about it checks it
    // separately.
    return std::abs(arg.r - r) <= 2 && std::abs(arg.g - g) <= 2 && std::abs(arg.b - b) <= 2;
}

TEST_F(GLRendererTest, ARedCubeShowsInFrontOfTheClearedBackground) {
    Camera& cam = AddCamera({0, 0, 0});
    cam.clearColor = {0, 0, 1, 1};
    AddMesh("Cube", Box(), Unlit({1, 0, 0, 1}), {0, 0, 5});
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 0, 0));
    EXPECT_THAT(At(kWidth / 2 + 3, kHeight / 2 - 3), IsRgb(255, 0, 0));
    EXPECT_THAT(At(2, 2), IsRgb(0, 0, 255));
    EXPECT_THAT(At(kWidth - 3, kHeight - 3), IsRgb(0, 0, 255));
    EXPECT_EQ(renderer->stats().drawCalls, 1);
    // Six faces of two triangles each. Shadows are off in the fixture, so no shadow pass could add
    // to the counts.
    EXPECT_EQ(renderer->stats().triangles, 12);
}

// The warm-up's contexts share the process's surfaceless display with this one: when they go,
// the display must stay, or the frames drawn after them fail.
TEST_F(GLRendererTest, AShaderWarmUpBesideTheGameLeavesItsContextDrawing) {
    Camera& cam = AddCamera({0, 0, 0});
    cam.clearColor = {0, 0, 1, 1};
    AddMesh("Cube", Box(), Unlit({1, 0, 0, 1}), {0, 0, 5});
    {
        // The inner scope destroys the warmer before the checks that follow, so they see the
        // display as its teardown left it.
        ShaderWarmer warmer;
        Draw();  // while the worker draws too
        EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 0, 0));
    }
    EXPECT_NE(eglQueryString(eglGetCurrentDisplay(), EGL_VENDOR), nullptr) << "the display was terminated";
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 0, 0));
    EXPECT_THAT(At(2, 2), IsRgb(0, 0, 255));
    // GL holds an error flag until it is read, so an unread error from an earlier call would show
    // up here as well.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLRendererTest, RightIsRightAndUpIsUpRowsFromTheTop) {
    Camera& cam = AddCamera({0, 0, 0});
    // The cube is off the axis both to the right and upward, so a frame flipped either way would
    // put it in another quarter of the picture, where the mirrored pixels below are expected to be
    // black.
    AddMesh("Cube", Box({0.5f, 0.5f, 0.5f}), Unlit({1, 0, 0, 1}), {1.5f, 1.0f, 6});
    Draw();
    int x = 0, y = 0;
    PixelOf(cam, {1.5f, 1.0f, 6}, x, y);
    EXPECT_GT(x, kWidth / 2);
    EXPECT_LT(y, kHeight / 2);
    EXPECT_THAT(At(x, y), IsRgb(255, 0, 0));
    EXPECT_THAT(At(kWidth - 1 - x, y), IsRgb(0, 0, 0)) << "mirrored left";
    EXPECT_THAT(At(x, kHeight - 1 - y), IsRgb(0, 0, 0)) << "mirrored down";
}

TEST_F(GLRendererTest, OnlyFrontFacesAreDrawnAndLitByTheSun) {
    AddCamera({0, 0, 0});
    const Quat facingCamera = Euler(-90, 0, 0);  // the square's +y turned toward -z
    GameObject& front = AddMesh("Front", Square(2), Unlit({1, 0, 0, 1}), {0, 0, 5}, facingCamera);
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 0, 0));
    // The reversed winding turns the normal to local -y, which the rotation points along +z, away
    // from the camera.
    front.GetComponent<MeshFilter>()->mesh = Square(2, /*flipped=*/true);
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(0, 0, 0)) << "its back faces the camera";

    // A lit box: the face toward the camera gets ambient 0.2 plus the sun when the sun is behind
    // the camera, ambient only when it is behind the box.
    rt.Destroy(front);
    rt.Frame(0.0f);
    AddMesh("Box", Box(), Lit({0.5f, 0, 0, 1}), {0, 0, 5}, Euler(0, 10, 0));
    Light& sun = AddSun(Quat::Identity());
    // The box is turned by 10 degrees so that the angle of the light counts. With the sun shining
    // along +z the red is 0.5 * (0.2 + 0.985) * 255, about 151; turned by 180 degrees it adds
    // nothing to the front face, and 0.5 * 0.2 * 255, about 26, remains.
    const struct { float yaw; int red; } cases[] = {
        {0, static_cast<int>(0.5f * (0.2f + std::cos(10 * kDeg2Rad)) * 255 + 0.5f)},
        {180, static_cast<int>(0.5f * 0.2f * 255 + 0.5f)},
    };
    for (const auto& c : cases) {
        sun.transform().set_rotation(Euler(0, c.yaw, 0));
        Draw();
        EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(c.red, 0, 0)) << "sun yaw " << c.yaw;
    }
}

TEST_F(GLRendererTest, WhatIsBehindTheCameraOrInactiveIsNotDrawn) {
    AddCamera({0, 0, 0});
    AddMesh("Front", Box(), Unlit({1, 0, 0, 1}), {0, 0, 5});
    AddMesh("Behind", Box(), Unlit({0, 1, 0, 1}), {0, 0, -5});
    AddMesh("Aside", Box(), Unlit({0, 1, 0, 1}), {50, 0, 5});
    // Hidden and Off stand at z = 3, nearer than the red cube at z = 5, so either one would turn
    // the centre pixel green if it were drawn.
    GameObject& hidden = AddMesh("Hidden", Box(), Unlit({0, 1, 0, 1}), {0, 0, 3});
    hidden.SetActive(false);
    GameObject& off = AddMesh("Off", Box(), Unlit({0, 1, 0, 1}), {0, 0, 3});
    off.GetComponent<MeshRenderer>()->set_enabled(false);
    // Centred behind the camera, scaled to reach into the view: its world bounds say so.
    AddMesh("Long", Box(), Unlit({0, 0, 1, 1}), {0, -2, -10}).transform().set_localScale({1, 1, 40});
    Draw();
    // Behind and Aside are the two culled; the inactive object and the disabled renderer are
    // counted in neither number. Front and Long are the two draws: Long spans z from -30 to 10,
    // and y from -2.5 to -1.5 keeps it below the centre pixel.
    EXPECT_EQ(renderer->stats().culled, 2);
    EXPECT_EQ(renderer->stats().drawCalls, 2);
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 0, 0));
}

TEST_F(GLRendererTest, TheHighestDepthCameraWins) {
    Camera& a = AddCamera({0, 0, 0});
    Camera& b = AddCamera({0, 0, 0});
    a.clearColor = {1, 0, 0, 1};
    b.clearColor = {0, 1, 0, 1};
    // Both cameras see an empty scene from the same place, so the clear colour alone tells which
    // one drew. The third case disables b, and a wins in spite of its lower depth.
    const struct { float depthA, depthB; bool bEnabled; int r, g; } cases[] = {
        {1, 0, true, 255, 0}, {0, 2, true, 0, 255}, {0, 2, false, 255, 0}, {0, 0, true, 0, 255} /* later wins */};
    for (const auto& c : cases) {
        a.depth = c.depthA, b.depth = c.depthB;
        b.set_enabled(c.bEnabled);
        Draw();
        EXPECT_THAT(At(1, 1), IsRgb(c.r, c.g, 0)) << c.depthA << " vs " << c.depthB;
    }
}

TEST_F(GLRendererTest, AChangedDynamicMeshShowsInTheNextFrame) {
    AddCamera({0, 0, 0});
    GameObject& o = AddMesh("Marks", Square(2), Unlit({1, 1, 1, 1}), {0, 0, 5}, Euler(-90, 0, 0));
    Mesh& mesh = *o.GetComponent<MeshFilter>()->mesh;
    mesh.dynamic = true;
    Draw();
    ASSERT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 255, 255));
    // The square spanned x from -1 to 1 and now spans 0.5 to 2.5, which leaves the centre pixel to
    // the background.
    for (Vec3& p : mesh.positions) p.x += 1.5f;  // moves right, off the centre
    mesh.colors.assign(mesh.positions.size(), Color{0, 1, 0, 1});
    // The arrays are plain fields, so writing to them announces nothing. This call raises the
    // mesh's version and has to follow the last edit.
    mesh.MarkChanged();
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(0, 0, 0));
    int x = 0, y = 0;
    PixelOf(*rt.FindObjectOfType<Camera>(), o.transform().TransformPoint({1.5f, 0, 0}), x, y);
    EXPECT_THAT(At(x, y), IsRgb(0, 255, 0)) << "the vertex colours multiply the material's";
}

TEST_F(GLRendererTest, AMeshMadeOnDemandIsMadeForItsUploadAndGoesFromTheCpuAfter) {
    AddCamera({0, 0, 0});
    int made = 0;
    auto mesh = std::make_shared<Mesh>();
    // The lambda counts its calls through a reference to a local, so the mesh must not be asked
    // for its data after the test body returns.
    mesh->source = [&made](Mesh& m) {
        ++made;
        const std::shared_ptr<Mesh> box = Box();
        m.positions = box->positions, m.normals = box->normals, m.indices = box->indices;
    };
    AddMesh("Cube", mesh, Unlit({1, 0, 0, 1}), {0, 0, 5});
    // Adding the mesh to the scene must not produce its data; the first Draw does.
    EXPECT_EQ(made, 0);
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 0, 0));
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(mesh->positions.empty()) << "the driver keeps the copy";
    Vec3 lo, hi;
    mesh->GetBounds(lo, hi);
    EXPECT_EQ(hi, (Vec3{0.5f, 0.5f, 0.5f})) << "bounds outlive the data";
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 0, 0));
    EXPECT_EQ(made, 1) << "drawn again from the upload";
    // The new renderer is constructed before the assignment destroys the old one, so for a moment
    // both exist on the same context. The new one has no upload of this mesh and the CPU arrays
    // are empty, so it has to call the source a second time.
    renderer = std::make_unique<GLRenderer>(rt);  // a new context's renderer needs the data again
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 0, 0));
    EXPECT_EQ(made, 2);
}

TEST_F(GLRendererTest, ParticlesAreDrawnAsQuadsFacingTheCamera) {
    AddCamera({0, 0, 0}, Euler(0, 40, 0));
    GameObject& o = rt.CreateObject("Sparks");
    o.transform().set_position(Euler(0, 40, 0) * Vec3{0, 0, 5});
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.material = std::make_shared<Material>("spark", Color{1, 1, 1, 1}, ShaderKind::Particle);
    // Without speed or emit radius the particle sits exactly at the object's position, 5 units
    // along the view axis, so it must cover the centre pixel. No runtime frame passes between Emit
    // and Draw, so it has not aged either.
    ps.startSpeed = 0, ps.emitRadius = 0, ps.startSize = 1.0f;
    ps.startColor = {1, 1, 0, 1};
    ps.Emit(1);
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 255, 0));
    EXPECT_THAT(At(kWidth / 2, 2), IsRgb(0, 0, 0)) << "a soft round spark, not the whole screen";
}

TEST_F(GLRendererTest, TexturesMapWithRowsFromTheBottom) {
    Camera& cam = AddCamera({0, 0, 0});
    auto texture = std::make_shared<Texture>();
    texture->width = texture->height = 2;
    texture->rgba = {255, 0, 0, 255, 0, 255, 0, 255,       // bottom row: red, green
                     0, 0, 255, 255, 255, 255, 255, 255};  // top row: blue, white
    texture->repeat = texture->mipmaps = false;
    auto material = Unlit({1, 1, 1, 1});
    material->mainTexture = texture;
    auto square = Square(2);
    // Maps local x and z from -1..1 to 0..1, so u grows to the right and v grows upward once the
    // square is stood up.
    for (const Vec3& p : square->positions) square->uvs.push_back({(p.x + 1) / 2, (p.z + 1) / 2});
    square->MarkChanged();
    GameObject& o = AddMesh("Picture", square, material, {0, 0, 3}, Euler(-90, 0, 0));  // local z is up
    Draw();
    // The points are the middles of the four texels: x = -0.5 gives u = 0.25, the centre of the
    // left column of two. There the colour is furthest from its neighbours.
    const struct { float x, z; int r, g, b; } quadrants[] = {
        {-0.5f, -0.5f, 255, 0, 0}, {0.5f, -0.5f, 0, 255, 0}, {-0.5f, 0.5f, 0, 0, 255}, {0.5f, 0.5f, 255, 255, 255}};
    for (const auto& q : quadrants) {
        int x = 0, y = 0;
        PixelOf(cam, o.transform().TransformPoint({q.x, 0, q.z}), x, y);
        EXPECT_THAT(At(x, y), IsRgb(q.r, q.g, q.b)) << q.x << ", " << q.z;
    }
}

TEST_F(GLRendererTest, TransparentSurfacesBlendOverWhatIsBehindThem) {
    AddCamera({0, 0, 0});
    auto glass = Unlit({0, 1, 0, 0.5f});
    glass->transparent = true;
    // The creation order is the wrong one for blending. Drawn first, the glass would mix with the
    // black background, and the cube would then either be hidden by it or overwrite it; neither
    // gives the even mix of red and green expected below.
    AddMesh("Glass", Square(2), glass, {0, 0, 3}, Euler(-90, 0, 0));  // created first, drawn after
    AddMesh("Cube", Box(), Unlit({1, 0, 0, 1}), {0, 0, 6});
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(128, 128, 0));
    // Blending alpha with the same factors as the colour would give 0.5 * 0.5 + 1 * 0.5 = 0.75,
    // about 191, so alpha has to be treated differently.
    EXPECT_EQ(At(kWidth / 2, kHeight / 2).a, 255) << "a screenshot stays opaque under glass";
}

TEST_F(GLRendererTest, ABrokenMeshIsReportedOnceAndNotDrawn) {
    AddCamera({0, 0, 0});
    GameObject& o = AddMesh("Broken", Box(), Unlit({1, 0, 0, 1}), {0, 0, 5});
    // The box has 24 vertices, so 999 is out of range. Two valid indices follow to keep the count
    // a multiple of three, which leaves the range as the only thing wrong.
    o.GetComponent<MeshFilter>()->mesh->indices.push_back(999);
    o.GetComponent<MeshFilter>()->mesh->indices.push_back(0);
    o.GetComponent<MeshFilter>()->mesh->indices.push_back(1);
    o.GetComponent<MeshFilter>()->mesh->MarkChanged();
    Draw();
    // The second frame meets the same unchanged mesh and must not add another error.
    Draw();
    ASSERT_EQ(rt.errors().size(), 1u);
    EXPECT_NE(rt.errors()[0].find("index 999"), std::string::npos) << rt.errors()[0];
    EXPECT_NE(rt.errors()[0].find("Broken"), std::string::npos) << rt.errors()[0];
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(0, 0, 0));
}

TEST_F(GLRendererTest, ARendererMadeAfterTheSceneFindsEverythingEnabled) {
    // A headless screenshot makes its renderer only when the shot is due, long after the scene.
    Camera& cam = AddCamera({0, 0, 0});
    cam.clearColor = {0, 0, 1, 1};
    AddMesh("Cube", Box(), Unlit({1, 0, 0, 1}), {0, 0, 5});
    GameObject& off = AddMesh("Off", Box(), Unlit({0, 1, 0, 1}), {0, 0, 3});
    off.SetActive(false);
    rt.Frame(0.0f);
    // Replaces the fixture's renderer, which was there while the objects were added. The new one
    // can learn what is enabled only from the runtime as it stands now.
    renderer = std::make_unique<GLRenderer>(rt);
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 0, 0));
    EXPECT_THAT(At(2, 2), IsRgb(0, 0, 255));
    // Off is nearer than the red cube and covers it. No runtime frame runs before the Draw, so the
    // change has to reach the renderer without one.
    off.SetActive(true);
    Draw();
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(0, 255, 0)) << "enabled later, drawn at once";
}

// Paints a corner of the frame, as the interface will paint over the finished scene.
class CornerOverlay : public OverlayPass {
public:
    // The count belongs to the test, not to the pass, so it can still be read after the pass has
    // been removed. It must outlive every Draw of the pass.
    explicit CornerOverlay(int* draws) : draws_(draws) {}
    void Draw(int width, int height) override {
        ++*draws_;
        size = {width, height};
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom, so with 120 rows this covers 110 to 119, which At sees
        // as rows 0 to 9. The scissor also limits glClear; without it the whole frame would turn
        // yellow.
        glScissor(0, height - 10, 10, 10);  // the top left corner
        glClearColor(1, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The scissor test is context state and would otherwise stay on and clip what is drawn
        // next.
        glDisable(GL_SCISSOR_TEST);
    }
    std::pair<int, int> size;

private:
    int* draws_;
};

TEST_F(GLRendererTest, OverlaysDrawLastOverTheResolvedFrameUntilRemoved) {
    Camera& cam = AddCamera({0, 0, 0});
    cam.clearColor = {0, 0, 1, 1};
    rt.quality().antiAliasing = 2;  // drawn over the resolved frame, not into the samples
    int draws = 0;
    // The renderer takes ownership and hands back a reference to the same pass, so the downcast is
    // valid. The reference is not used again after RemoveOverlayPass.
    auto& overlay = static_cast<CornerOverlay&>(renderer->AddOverlayPass(std::make_unique<CornerOverlay>(&draws)));
    Draw();
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(overlay.size, std::make_pair(kWidth, kHeight));
    EXPECT_THAT(At(2, 2), IsRgb(255, 255, 0));
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(0, 0, 255));
    rt.Destroy(*rt.FindObjectOfType<Camera>());
    rt.Frame(0.0f);
    Draw();
    EXPECT_THAT(At(2, 2), IsRgb(255, 255, 0)) << "no camera (a loading screen): the overlay still shows";
    EXPECT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(0, 0, 0));
    renderer->RemoveOverlayPass(overlay);
    Draw();
    // One call for each of the two frames drawn while the pass was installed, and none for the
    // third.
    EXPECT_EQ(draws, 2);
    EXPECT_THAT(At(2, 2), IsRgb(0, 0, 0));
}

// A window's framebuffer has no depth: a frame finished there must still be drawn with depth in
// every shape, have its overlays, and be what ReadPixels gives.
TEST_F(GLRendererTest, AFrameFinishedInAGivenFramebufferIsTheOneItsOwnBufferShows) {
    Camera& cam = AddCamera({0, 0, 0});
    cam.clearColor = {0, 0, 1, 1};
    AddMesh("Near", Box(), Unlit({1, 0, 0, 1}), {0, 0, 5});
    // Added after the near box and also covering the centre pixel, so drawing in creation order
    // without a depth test would leave that pixel green.
    AddMesh("Far", Box({3, 3, 1}), Unlit({0, 1, 0, 1}), {0.5f, 0, 7});  // half hidden behind the near one
    int draws = 0;
    renderer->AddOverlayPass(std::make_unique<CornerOverlay>(&draws));
    GLuint fbo = 0, color = 0;
    glGenFramebuffers(1, &fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    const struct {
        int samples;
        AntiAliasingMethod method;
    } shapes[] = {{0, AntiAliasingMethod::Automatic}, {2, AntiAliasingMethod::Multisample}, {2, AntiAliasingMethod::PostProcess}};
    for (const auto& shape : shapes) {
        const std::string k = "samples " + std::to_string(shape.samples) + ", method " + std::to_string(static_cast<int>(shape.method));
        rt.quality().antiAliasing = shape.samples;
        rt.quality().antiAliasingMethod = shape.method;
        renderer->SetOutput(std::nullopt);
        Draw();
        // A copy is needed because the next Draw overwrites the pixels it is compared with.
        const std::vector<std::uint8_t> own = pixels;
        ASSERT_THAT(At(kWidth / 2, kHeight / 2), IsRgb(255, 0, 0)) << k;
        renderer->SetOutput(fbo);
        Draw();
        EXPECT_TRUE(pixels == own) << k;
        // Shown as the game shows it (a multisampled frame keeps a resolved copy of its own, which
        // BlitTo copies; otherwise it has nothing to do), the framebuffer holds what was read,
        // rows from the bottom there.
        renderer->BlitTo(fbo, kWidth, kHeight);
        std::vector<std::uint8_t> held(pixels.size());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        // Rows are packed without padding, so the read fills exactly width * height * 4 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, held.data());
        // A row is 160 * 4 = 640 bytes. Row y from the top is compared with row 119 - y of the
        // framebuffer, so y = 0 pairs with bytes 76160 up to 76800. Every seventh row is enough to
        // catch a flip or a shift.
        const std::size_t row = kWidth * 4;
        for (int y = 0; y < kHeight; y += 7)
            EXPECT_TRUE(std::equal(held.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(kHeight - 1 - y)),
                                   held.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(kHeight - y)),
                                   pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y))))
                << k << ", row " << y;
    }
    renderer->SetOutput(std::nullopt);
    Draw();  // away from the framebuffer before it goes
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &color);
}

TEST(NullRenderer, DrawsNothingAndNeedsNoGL) {
    NullRenderer r;
    r.Render(640, 480);
    // Starting at 1 shows that the zero width comes from ReadPixels and not from the initial
    // value.
    int w = 1, h = 1;
    EXPECT_TRUE(r.ReadPixels(w, h).empty());
    EXPECT_EQ(w, 0);
    EXPECT_FALSE(r.drawsAnything());
}

}  // namespace
}  // namespace Kestrel::Engine
