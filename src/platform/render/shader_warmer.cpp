#include "platform/render/shader_warmer.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <system_error>

#include "platform/render/egl_context.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_ui_pass.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skybox.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/glyph_atlas.h"

namespace Kestrel::Engine {
namespace {

// The lit surfaces and the shadow casters' depth are left to the game: they are its first draws,
// too soon for a worker to be ahead of it, and a worker of their own (another context, another
// 10 MB at the peak) spared a launch about 50 ms more.

// The frame's size only has to be unlike a power of two in both directions, as a window is.
constexpr int kWidth = 160, kHeight = 90;

std::shared_ptr<Mesh> Square(float size) {
    auto m = std::make_shared<Mesh>();
    const float h = size * 0.5f;
    m->positions = {{-h, 0, -h}, {h, 0, -h}, {-h, 0, h}, {h, 0, h}};
    m->uvs = {{-0.05f, 0}, {0.05f, 0}, {-0.05f, 0}, {0.05f, 0}};
    m->indices = {0, 2, 1, 1, 2, 3};
    m->RecalculateNormals();
    return m;
}

MeshRenderer& AddMesh(Runtime& rt, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, Vec3 position) {
    GameObject& o = rt.CreateObject("warm-up");
    o.transform().set_position(position);
    o.AddComponent<MeshFilter>().mesh = std::move(mesh);
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    r.material = std::move(material);
    return r;
}

// The interface as the game draws it: one textured quad from a glyph atlas over the frame.
class InterfaceQuad : public OverlayPass {
public:
    InterfaceQuad() {
        data_.textures.push_back(std::make_shared<UiTexture>(GlyphAtlas::kInitialSize, GlyphAtlas::kInitialSize, UiTexture::Format::Alpha8));
        data_.vertices = {{0, 0, 0, 0, 0xffffffffu}, {8, 0, 1, 0, 0xffffffffu}, {0, 8, 0, 1, 0xffffffffu}, {8, 8, 1, 1, 0xffffffffu}};
        data_.indices = {0, 1, 2, 1, 3, 2};
        UiDrawCommand command;
        command.clip = {0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
        command.indexCount = 6;
        data_.commands.push_back(command);
    }
    void Draw(int width, int height) override {
        data_.width = width;
        data_.height = height;
        pass_.Draw(data_);
    }

private:
    GLUiPass pass_;
    UiDrawData data_;
};

void Warm() {
    try {
        EglContext context(/*terminateDisplay=*/false);  // the display may be the window's too
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (!name || !std::string(name).starts_with("llvmpipe")) return;
        Runtime rt;
        rt.printErrors = false;
        // The game's options as a new profile has them: anti-aliasing and shadows on.
        rt.quality().antiAliasing = 2;
        rt.quality().shadows = ShadowQuality::HardOnly;
        GameObject& eye = rt.CreateObject("warm-up camera");
        eye.transform().SetPositionAndRotation({0, 2, -6}, Euler(15, 0, 0));
        eye.AddComponent<Camera>();
        auto sky = std::make_shared<Material>("sky", Color{1, 1, 1, 1}, ShaderKind::Sky);
        eye.AddComponent<Skybox>().material = sky;  // cloudless: its bake is a gradient, quickly made
        GameObject& sun = rt.CreateObject("warm-up sun");
        sun.transform().set_rotation(Euler(50, 30, 0));
        sun.AddComponent<Light>();
        auto line = std::make_shared<Material>("line", Color{1, 1, 1, 1});
        line->thinLines = true;
        // Shadowed as the road's markings are, without casting: no depth pass to compile.
        AddMesh(rt, Square(4), line, {0, 0, 4}).castShadows = false;
        GLRenderer renderer(rt, /*leastTextures=*/true);
        renderer.AddOverlayPass(std::make_unique<InterfaceQuad>());
        renderer.Render(kWidth, kHeight);
        glFinish();
    } catch (const std::exception&) {
        // No offscreen context, or a driver that refused something: the game compiles as before.
    }
}

}  // namespace

ShaderWarmer::ShaderWarmer() {
    if (std::getenv("KESTREL_NO_SHADER_WARMUP")) return;
    // Without the shader cache nothing the worker compiles could reach the game.
    if (const char* off = std::getenv("MESA_SHADER_CACHE_DISABLE"); off && (std::string(off) == "true" || std::string(off) == "1")) return;
    try {
        worker_ = std::thread(Warm);
    } catch (const std::system_error&) {  // no thread to be had: no head start
    }
}

ShaderWarmer::~ShaderWarmer() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace Kestrel::Engine
