// Shadow quality: surfaces in the sun do not shadow themselves (acne), at grazing light too,
// shadows still start where a caster touches the ground, and both cascades cast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "gl_scene.h"

namespace Kestrel::Engine {
namespace {

using GLShadowTest = GLScene;

// A road-side wall seen the way the driver sees it: from a car's height, along the wall. The wall
// is one open face, red; the ground white. Every red pixel must be lit the same, whatever the
// angle between the sun and the face.
TEST_F(GLShadowTest, AWallFacingTheSunHasNoShadowedTexelsAtAnyAngle) {
    constexpr int kW = 320, kH = 180;
    Camera& cam = AddCamera({-4, 1.2f, -30}, Euler(0, 8, 0));
    cam.farClipPlane = 1000;
    AddMesh("Ground", Square(400), Lit({1, 1, 1, 1}), {0, 0, 0});
    // The face at x = 0, facing -x (toward the camera), 3 m tall, 200 m long.
    auto face = std::make_shared<Mesh>();
    face->positions = {{0, 0, -100}, {0, 3, -100}, {0, 0, 100}, {0, 3, 100}};
    face->indices = {0, 1, 2, 1, 3, 2};
    face->RecalculateNormals();
    if (face->normals[0].x > 0) face->indices = {0, 2, 1, 1, 2, 3};
    face->RecalculateNormals();
    ASSERT_LT(face->normals[0].x, -0.99f);
    AddMesh("Wall", face, Lit({1, 0, 0, 1}), {0, 0, 0});
    Light& sun = AddSun(Quat::Identity());
    sun.shadowDistance = 120;
    rt.quality().shadows = ShadowQuality::All;
    for (float pitch : {15.0f, 50.0f, 80.0f})
        for (float away : {5.0f, 30.0f, 60.0f, 85.0f}) {  // degrees of the rays from along the wall
            // Rays along the wall (+z) turned by `away` toward +x, into the face.
            sun.transform().set_rotation(Euler(pitch, away, 0));
            Draw(kW, kH);
            const Vec3 normal{-1, 0, 0};
            const float cosine = Dot(normal, -sun.transform().forward().Normalized());
            ASSERT_GT(cosine, 0.0f) << "the face must look at the sun";
            const int lit = std::min(255, static_cast<int>(255 * (0.2f + cosine) + 0.5f));
            int wall = 0, dark = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const Rgba p = At(x, y);
                    if (p.g > 8 || p.r < 20) continue;  // not the wall
                    ++wall;
                    if (p.r < lit - 6) ++dark;
                }
            EXPECT_GT(wall, kW * kH / 10) << "the wall fills part of the view";
            EXPECT_EQ(dark, 0) << "shadowed wall pixels, sun pitch " << pitch << " and " << away << "° off the wall";
        }
}

// A box standing on the ground: its shadow joins its foot (no gap of lit ground under the edge).
TEST_F(GLShadowTest, AShadowTouchesTheFootOfItsCaster) {
    constexpr int kW = 400, kH = 400;
    Camera& cam = AddCamera({1, 12, 0}, Euler(90, 0, 0));  // above the edge: its side is not seen
    AddMesh("Ground", Square(100), Lit({1, 1, 1, 1}), {0, 0, 0});
    AddMesh("Car", Box({2, 1.4f, 4}), Lit({0, 0, 1, 1}), {0, 0.7f, 0});
    Light& sun = AddSun(LookRotation({1, -1.2f, 0}));
    sun.shadowDistance = 120;
    rt.quality().shadows = ShadowQuality::All;
    Draw(kW, kH);
    const int shade = static_cast<int>(255 * 0.2f + 0.5f);
    // Ground a hand's width beyond the box's sunless side, and a step further.
    for (float x : {1.05f, 1.2f, 1.6f}) {
        int px = 0, py = 0;
        PixelOf(cam, {x, 0, 0}, px, py);
        EXPECT_NEAR(At(px, py).r, shade, 3) << "ground " << x - 1 << " m from the box's foot";
    }
}

// Floating boxes before and beyond the split between the cascades: each shadow lies where the
// rays put it, on the ground beside its box, and the ground on the other side stays lit.
TEST_F(GLShadowTest, ShadowsFallOnBothSidesOfTheCascadeSplit) {
    constexpr int kW = 640, kH = 360;
    Camera& cam = AddCamera({0, 12, 0}, Euler(25, 0, 0));  // high enough to see the far shadow whole
    AddMesh("Ground", Square(400), Lit({1, 1, 1, 1}), {0, 0, 0});
    Light& sun = AddSun(LookRotation({1, -1, 0}));  // a box 3 m up shadows the ground 3 m to its +x
    sun.shadowDistance = 120;
    rt.quality().shadows = ShadowQuality::All;
    const float nearZ = GLRenderer::kShadowSplit * 0.5f, farZ = GLRenderer::kShadowSplit * 3;
    for (float z : {nearZ, farZ}) AddMesh("Box", Box({2, 2, 2}), Lit({0, 0, 1, 1}), {0, 3, z});
    Draw(kW, kH);
    const int shade = static_cast<int>(255 * 0.2f + 0.5f);
    const int lit = static_cast<int>(255 * (0.2f + std::cos(45 * kDeg2Rad)) + 0.5f);
    for (float z : {nearZ, farZ}) {
        int sx = 0, sy = 0, lx = 0, ly = 0;
        PixelOf(cam, {3, 0, z}, sx, sy);
        PixelOf(cam, {-3, 0, z}, lx, ly);
        EXPECT_NEAR(At(sx, sy).r, shade, 3) << "ground in the shadow of the box " << z << " m ahead";
        EXPECT_NEAR(At(lx, ly).r, lit, 3) << "ground in the sun beside the box " << z << " m ahead";
    }
}

}  // namespace
}  // namespace Kestrel::Engine
