// The OpenGL renderer: draws the highest-depth active camera's view of the loaded scenes into
// its own framebuffer in the current GL context (a window's or an EglContext). Construct,
// render and destroy it with the same context current.
//
// A frame is a row of passes over what the runtime lists as enabled (cameras, the sun, mesh
// renderers, particle systems: each kind lists itself, so nothing scans every component, and a
// renderer made late, as a headless screenshot makes it, finds them all the same):
//   1. gather: the mesh renderers' draw items, and the shadow casters among them in a list of
//      their own;
//   2. shadows: the casters inside the sun's fitted boxes into the shadow map's cascades;
//   3. opaque: meshes in the camera's frustum, near to far whatever their shader (on a software
//      rasteriser a hidden fragment that the depth test rejects costs a fraction of a shaded
//      one); with shadows on, one shadowed program for every lit surface;
//   4. sky: where nothing was drawn, from a cube map baked on worker threads when the sky's
//      colours change (started before the shadows, uploaded here);
//   5. transparent: far to near;
//   6. particles;
//   7. resolve of the multisampled frame, then the overlays (the interface) over it.
// ReadPixels and BlitTo give the resolved frame, overlays included.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/gl_mesh_cache.h"
#include "platform/render/gl_programs.h"
#include "platform/render/gl_render_target.h"
#include "platform/render/gl_shadow_map.h"
#include "platform/render/mat4.h"
#include "platform/render/overlay_pass.h"
#include "platform/render/renderer.h"
#include "platform/render/sky_bake.h"

namespace Kestrel::Engine {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
struct GLProgram;

class GLRenderer : public Renderer {
public:
    // Needs a current GL 3.3 core (or GLES 3.0) context; throws std::runtime_error when the
    // context cannot do what the renderer needs.
    explicit GLRenderer(Runtime& runtime);
    // `leastTextures`: shadow cascades and a sky cube of a few texels, which a driver compiles
    // the same shaders for: a renderer that only has to meet each shader once (ShaderWarmer).
    GLRenderer(Runtime& runtime, bool leastTextures);
    ~GLRenderer() override;

    void Render(int width, int height) override;
    std::vector<std::uint8_t> ReadPixels(int& width, int& height) override;
    const FrameStats& stats() const override { return stats_; }
    bool drawsAnything() const override { return true; }

    // Copies the last frame into `framebuffer` (0: the window's), scaled to width x height.
    void BlitTo(unsigned framebuffer, int width, int height) const { target_.BlitTo(framebuffer, width, height); }
    // From the next frame on, frames are finished straight in `framebuffer` (0: the window's),
    // which Render's width and height must then match, instead of in a colour buffer of the
    // renderer's own (multisampled frames keep theirs); nullopt goes back to that.
    void SetOutput(std::optional<unsigned> framebuffer) { target_.SetOutput(framebuffer); }
    // Samples of the frame's colour buffer as the driver granted them (0: no multisampling).
    int samples() const { return target_.samples(); }
    // The anti-aliasing of the last frame: Multisample or PostProcess when it was on (as the
    // quality settings' method chose it for this context), Automatic when it was off.
    AntiAliasingMethod antiAliasingUsed() const { return antiAliasingUsed_; }
    // A software rasteriser (llvmpipe, softpipe): what the Automatic method goes by.
    bool softwareRasteriser() const { return software_; }
    // Per-pass figures in stats() from the next frame on (see PassProfiling).
    void SetProfiling(PassProfiling profiling) { profiling_ = profiling; }

    // Overlays are drawn last in every frame, in the order added (see overlay_pass.h); the
    // renderer owns them and destroys them before its own GL objects.
    OverlayPass& AddOverlayPass(std::unique_ptr<OverlayPass> pass);
    void RemoveOverlayPass(const OverlayPass& pass);

    // Two cascades of 1024² texels: the near one over the first kShadowSplit metres of the view
    // (the car and the road beside it, a few centimetres a texel), the far one beyond. Together
    // half the fill of one 2048² map, and four times as sharp where shadows are looked at. Each
    // cascade may have a size of its own; a 512² far one moved the rails' shadows visibly (its
    // bias and normal offset grow with the texel), for under a millisecond.
    static constexpr int kShadowCascades = 2;
    static constexpr int kShadowMapSizes[kShadowCascades] = {1024, 1024};  // texels across each
    static constexpr float kShadowSplit = 20.0f;  // m along the view
    // The sky's gradient and clouds are baked into a cube map of this many texels across a face
    // (under three pixels of a 1280x720 view per texel) whenever they change: the clouds look as
    // sharp as at 512, for a texture of 3.5 MB rather than 6.3; at 256 the small clouds low on the
    // horizon soften.
    static constexpr int kSkyCubeSize = 384;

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
        float order;     // the opaque pass's key, near first
    };
    struct ParticleVertex {
        float position[3];
        std::uint8_t color[4];
        float uv[2];
    };

    // The frame, pass by pass, in the order Render runs them.
    Camera* ViewingCamera() const;
    const Light* Sun() const;
    void GatherPass();
    void BeginTarget(int width, int height);
    void ClearPass(int width, int height, const Camera* camera);
    void DrawScene(const Camera& camera, int width, int height);
    void SetUpView(const Camera& camera, float aspect);
    void SetUpLighting(const Light* sun);
    void ShadowPass(const Light& sun, const Camera& camera, float aspect);
    void SortVisible();
    void OpaquePass();
    const Material* SkyMaterial(const Camera& camera) const;
    void StartSkyBake(const Material& sky);
    void UploadSky();  // waits for the bake
    void SkyPass(const Camera& camera, float aspect);
    void TransparentPass();
    void ParticlePass();
    void ResolvePass(bool sceneDrawn);
    void OverlayPasses();
    void FinishFrame();

    void BeginPass(RenderPass pass);
    void EndPass();

    void DrawList(const std::vector<const Item*>& list);
    void UseSurfaceProgram(GLProgram& program);
    void DrawItem(const Item& item, GLProgram& program);
    void Report(const std::string& message);

    Runtime& runtime_;
    int shadowMapSizes_[kShadowCascades];
    int skyCubeSize_;
    bool desktop_;  // desktop GL, not GLES
    bool software_;
    AntiAliasingMethod antiAliasingUsed_ = AntiAliasingMethod::Automatic;
    GLPrograms programs_;
    GLMeshCache meshes_;
    GLRenderTarget target_;
    std::unique_ptr<GLShadowMap> shadowMap_;
    FrameStats stats_;
    std::uint64_t frame_ = 0;
    PassProfiling profiling_;
    RenderPass pass_ = RenderPass::Count;  // the one being measured
    std::chrono::steady_clock::time_point passStart_;
    unsigned passQueries_[2] = {0, 0};  // fragment shader invocations, samples passed

    // The frame's view, kept for the passes.
    Mat4 viewProj_;
    Frustum frustum_{Mat4{}};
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
    std::vector<Item> items_;
    std::vector<const Item*> casters_;         // items that cast shadows (opaque, castShadows)
    std::vector<const Item*> cascadeCasters_;  // those that reach the cascade being drawn
    std::vector<const Item*> opaque_, transparent_;
    GLProgram* program_ = nullptr;             // the surface program bound by DrawList
    unsigned programFeatures_ = ~0u;
    std::vector<ParticleVertex> particleVertices_;
    std::vector<std::uint32_t> particleIndices_;
    unsigned particleVao_ = 0, particleVbo_ = 0, particleEbo_ = 0, skyVao_ = 0;
    std::size_t particleIndexCapacity_ = 0;
    unsigned skyCube_ = 0;
    SkyColours skyBaked_;  // what the cube holds, or will once the bake is uploaded
    SkyBake skyBake_;
    std::string error_;
    const Material* lastMaterial_ = nullptr;  // whose colour the bound program holds
    std::vector<std::unique_ptr<OverlayPass>> overlays_;
};

}  // namespace Kestrel::Engine
