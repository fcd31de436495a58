// The OpenGL renderer: draws the highest-depth active camera's view of the loaded scenes into
// its own framebuffer in the current GL context (a window's or an EglContext). Construct,
// render and destroy it with the same context current.
//
// A frame: gather the active cameras, sun, mesh renderers and particle systems; cull meshes to
// the camera's frustum; draw the shadow casters inside the sun's fitted box into the shadow map;
// draw opaque meshes sorted by shader and material (near to far within one), then the sky where
// nothing was drawn, then transparent meshes far to near, then particles; resolve the
// multisampled frame. ReadPixels and BlitTo give the resolved frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/render/gl_mesh_cache.h"
#include "platform/render/gl_programs.h"
#include "platform/render/gl_render_target.h"
#include "platform/render/gl_shadow_map.h"
#include "platform/render/mat4.h"
#include "platform/render/renderer.h"

namespace Kestrel::Engine {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
struct GLProgram;
struct Frustum;

class GLRenderer : public Renderer {
public:
    // Needs a current GL 3.3 core (or GLES 3.0) context; throws std::runtime_error when the
    // context cannot do what the renderer needs.
    explicit GLRenderer(Runtime& runtime);
    ~GLRenderer() override;

    void Render(int width, int height) override;
    std::vector<std::uint8_t> ReadPixels(int& width, int& height) override;
    const FrameStats& stats() const override { return stats_; }
    bool drawsAnything() const override { return true; }

    // Copies the last frame into `framebuffer` (0: the window's), scaled to width x height.
    void BlitTo(unsigned framebuffer, int width, int height) const { target_.BlitTo(framebuffer, width, height); }
    // Samples of the frame's colour buffer as the driver granted them (0: no multisampling).
    int samples() const { return target_.samples(); }

    // Two cascades of 1024² texels: the near one over the first kShadowSplit metres of the view
    // (the car and the road beside it, a few centimetres a texel), the far one beyond. Together
    // half the fill of one 2048² map, and four times as sharp where shadows are looked at.
    static constexpr int kShadowCascades = 2;
    static constexpr int kShadowMapSize = 1024;  // texels across one cascade
    static constexpr float kShadowSplit = 20.0f;  // m along the view

private:
    struct Item {
        MeshRenderer* renderer;
        const GpuMesh* mesh;
        const Material* material;
        unsigned features;
        unsigned texture;
        Mat4 model;
        Vec3 center, extents;
        float distance;  // m from the camera
    };
    struct ParticleVertex {
        float position[3];
        std::uint8_t color[4];
        float uv[2];
    };
    enum class Kind : std::uint8_t { Other, Camera, Light, MeshRenderer, ParticleSystem };

    void Gather();
    Kind KindOf(const Component& c);
    void DrawShadowMap(const Light& sun, const Camera& camera, float aspect, const Frustum& frustum);
    void UseSurfaceProgram(GLProgram& program);
    void DrawItem(const Item& item, GLProgram& program);
    void DrawSky(const Camera& camera, float aspect);
    void DrawParticles();
    void Report(const std::string& message);

    Runtime& runtime_;
    bool desktop_;  // desktop GL, not GLES
    GLPrograms programs_;
    GLMeshCache meshes_;
    GLRenderTarget target_;
    std::unique_ptr<GLShadowMap> shadowMap_;
    FrameStats stats_;
    std::uint64_t frame_ = 0;

    // The frame's view, kept for the passes.
    Mat4 viewProj_;
    struct Cascade {
        Mat4 lightViewProj;
        float normalOffset = 0, bias = 0;  // m; depth units of the cascade's box
    };
    Cascade cascades_[kShadowCascades];
    float cascadeSplit_ = 0;  // m along the view where the near cascade ends
    Vec3 cameraPosition_, cameraRight_, cameraUp_, cameraForward_;
    Vec3 sunToward_;
    Color sunColor_, ambient_;
    float fog_[4] = {0, 0, 0, 0};
    bool shadowsOn_ = false;

    // Reused every frame: the hot path allocates nothing once these have grown.
    std::unordered_map<const std::type_info*, Kind> kinds_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Item> items_;
    std::vector<const Item*> opaque_, transparent_;
    std::vector<ParticleVertex> particleVertices_;
    std::vector<std::uint32_t> particleIndices_;
    unsigned particleVao_ = 0, particleVbo_ = 0, particleEbo_ = 0, skyVao_ = 0;
    std::size_t particleIndexCapacity_ = 0;
    std::string error_;
    const Material* lastMaterial_ = nullptr;  // whose colour the bound program holds
};

}  // namespace Kestrel::Engine
