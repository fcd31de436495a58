// A small scene with the real runtime and the GL renderer on an offscreen EGL context; the
// tests skip with the reason when the machine cannot make one.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/egl_context.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mat4.h"
#include "platform/render/mesh_renderer.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

class GLScene : public ::testing::Test {
protected:
    static constexpr int kWidth = 160, kHeight = 120;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override { renderer.reset(); }

    // An axis-aligned box of `size` around the origin, outward-facing.
    static std::shared_ptr<Mesh> Box(Vec3 size = Vec3::One());
    // A square in the local x-z plane facing +y (or -y when `flipped`), `size` across.
    static std::shared_ptr<Mesh> Square(float size, bool flipped = false);
    static std::shared_ptr<Material> Unlit(Color c) { return std::make_shared<Material>("unlit", c, ShaderKind::Unlit); }
    static std::shared_ptr<Material> Lit(Color c) { return std::make_shared<Material>("lit", c, ShaderKind::Standard); }

    GameObject& AddMesh(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                        Vec3 position, Quat rotation = Quat::Identity());
    Camera& AddCamera(Vec3 position, Quat rotation = Quat::Identity());
    Light& AddSun(Quat rotation);

    // Renders and reads the frame back.
    void Draw(int width = kWidth, int height = kHeight);
    Rgba At(int x, int y) const;
    // The pixel a world point lands on for a camera (x from the left, y from the top).
    void PixelOf(const Camera& camera, Vec3 world, int& x, int& y) const;

    Runtime rt;
    std::unique_ptr<GLRenderer> renderer;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;

private:
    static EglContext* context_;
    static std::string reason_;
};

}  // namespace Kestrel::Engine
