#include "platform/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/skybox.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {
namespace {

// Meshes of dead objects keep their buffers until a sweep; a few seconds' worth is cheap.
constexpr std::uint64_t kSweepEveryFrames = 300;
// Shadow acne control, in shadow-map texels: the lookup moves off the surface along its normal,
// and compares a little in front of it. Four texels keep the car's own bonnet clean seen from the
// cockpit; a contact shadow still meets the wheels.
constexpr float kNormalOffsetTexels = 1.5f;
constexpr float kDepthBiasTexels = 4.0f;
// Casters are drawn pushed away from the sun in proportion to their depth slope, which a constant
// bias cannot cover on faces the rays graze (walls, rails, the ground under a low sun): factor
// in slopes, units in the depth buffer's steps.
constexpr float kSlopeBiasFactor = 1.0f;
constexpr float kSlopeBiasUnits = 4.0f;
// Texels across each of the least textures: a power of two, as the full sizes are.
constexpr int kLeastTextureSize = 16;
// Metres of the opaque pass's near-first key per metre of a box's half diagonal.
constexpr float kOrderPerSize = 0.02f;
static_assert(GLRenderer::kShadowCascades == 2, "the surface shader reads two cascades");

void SetColor(int location, Color c) {
    if (location >= 0) glUniform4f(location, c.r, c.g, c.b, c.a);
}
void SetVec3(int location, Vec3 v) {
    if (location >= 0) glUniform3f(location, v.x, v.y, v.z);
}
void SetRgb(int location, Color c, float scale = 1) {
    if (location >= 0) glUniform3f(location, c.r * scale, c.g * scale, c.b * scale);
}
void SetMat4(int location, const Mat4& m) {
    if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, m.m);
}
// Colour blends by the source's alpha; alpha itself accumulates coverage, so an opaque frame
// stays opaque in a screenshot where glass or sparks were drawn over it.
void BlendOver() { glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(Clamp01(v) * 255.0f + 0.5f); }

bool IsSoftwareRasteriser() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string renderer = name ? name : "";
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
        if (renderer.find(software) != std::string::npos) return true;
    return false;
}

}  // namespace

GLRenderer::GLRenderer(Runtime& runtime) : GLRenderer(runtime, false) {}

GLRenderer::GLRenderer(Runtime& runtime, bool leastTextures)
    : runtime_(runtime),
      shadowMapSizes_{leastTextures ? kLeastTextureSize : kShadowMapSizes[0], leastTextures ? kLeastTextureSize : kShadowMapSizes[1]},
      skyCubeSize_(leastTextures ? kLeastTextureSize : kSkyCubeSize),
      desktop_(epoxy_is_desktop_gl()),
      software_(IsSoftwareRasteriser()) {
    if (!epoxy_is_desktop_gl() ? epoxy_gl_version() < 30 : epoxy_gl_version() < 33)
        throw std::runtime_error("GL renderer needs OpenGL 3.3 or GLES 3.0; the context has version " +
                                 std::to_string(epoxy_gl_version() / 10) + "." + std::to_string(epoxy_gl_version() % 10));
    glGenVertexArrays(1, &skyVao_);
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleVbo_);
    glGenBuffers(1, &particleEbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleEbo_);
    const auto stride = static_cast<GLsizei>(sizeof(ParticleVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
    glBindVertexArray(0);
}

GLRenderer::~GLRenderer() {
    overlays_.clear();  // they may hold GL objects of their own
    if (passQueries_[0]) glDeleteQueries(2, passQueries_);
    if (skyCube_) glDeleteTextures(1, &skyCube_);
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleVbo_);
    glDeleteBuffers(1, &particleEbo_);
}

void GLRenderer::Report(const std::string& message) { runtime_.ReportError("renderer: " + message); }

OverlayPass& GLRenderer::AddOverlayPass(std::unique_ptr<OverlayPass> pass) {
    if (!pass) throw std::invalid_argument("AddOverlayPass needs an overlay, not null");
    overlays_.push_back(std::move(pass));
    return *overlays_.back();
}

void GLRenderer::RemoveOverlayPass(const OverlayPass& pass) {
    std::erase_if(overlays_, [&](const std::unique_ptr<OverlayPass>& p) { return p.get() == &pass; });
}

// ---------------------------------------------------------------- the frame

void GLRenderer::Render(int width, int height) {
    const auto start = std::chrono::steady_clock::now();
    ++frame_;
    stats_ = FrameStats{};
    Camera* camera = ViewingCamera();
    if (camera) GatherPass();
    // The sky's bake runs beside the passes before the sky's.
    if (const Material* sky = camera ? SkyMaterial(*camera) : nullptr) StartSkyBake(*sky);
    if (profiling_.time) glFinish();  // the last frame's work is not this frame's first pass
    BeginPass(RenderPass::Clear);
    ClearPass(width, height, camera);
    EndPass();
    if (camera) DrawScene(*camera, width, height);
    BeginPass(RenderPass::Resolve);
    ResolvePass(camera != nullptr);
    EndPass();
    BeginPass(RenderPass::Overlays);
    OverlayPasses();
    EndPass();
    FinishFrame();
    stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Camera* GLRenderer::ViewingCamera() const {
    Camera* camera = nullptr;
    for (Camera* c : runtime_.Enabled<Camera>())
        if (!c->IsDestroying() && (!camera || c->depth >= camera->depth)) camera = c;  // ties: the later camera wins
    return camera;
}

const Light* GLRenderer::Sun() const {
    for (const Light* l : runtime_.Enabled<Light>())
        if (!l->IsDestroying()) return l;
    return nullptr;
}

void GLRenderer::GatherPass() {
    items_.clear();
    casters_.clear();
    for (MeshRenderer* r : runtime_.Enabled<MeshRenderer>()) {
        if (r->IsDestroying()) continue;
        const MeshFilter* filter = r->GetComponent<MeshFilter>();
        if (!r->material || r->material->shader == ShaderKind::Sky || !filter || !filter->mesh) continue;
        const GpuMesh* gpu = meshes_.Get(filter->mesh, error_);
        if (!error_.empty()) {
            Report(error_ + " (object " + r->gameObject().name + ")");
            error_.clear();
        }
        if (!gpu) continue;
        const Transform& t = r->transform();
        Item item{r, gpu, r->material.get(), 0, 0, Mat4::TRS(t.position(), t.rotation(), t.lossyScale()), {}, {}, 0, 0};
        Vec3 lo, hi;
        filter->mesh->GetBounds(lo, hi);
        WorldBox(item.model, lo, hi, item.center, item.extents);
        const Material& m = *item.material;
        if (m.mainTexture) {
            item.texture = meshes_.Texture(m.mainTexture, error_);
            if (!error_.empty()) {
                Report(error_ + " (material " + m.name + ")");
                error_.clear();
            }
        }
        // A thin line's uvs are its offsets, not texture coordinates.
        item.features = (m.shader == ShaderKind::Standard ? GLPrograms::kLit : 0u) |
                        (m.thinLines ? GLPrograms::kThinLines : item.texture ? GLPrograms::kTexture : 0u);
        items_.push_back(item);
    }
    for (const Item& item : items_)
        if (item.renderer->castShadows && !item.material->transparent) casters_.push_back(&item);
}

void GLRenderer::BeginTarget(int width, int height) {
    const QualitySettings& q = runtime_.quality();
    antiAliasingUsed_ = AntiAliasingMethod::Automatic;
    if (q.antiAliasing > 0) {
        antiAliasingUsed_ = q.antiAliasingMethod;
        if (antiAliasingUsed_ == AntiAliasingMethod::Automatic)
            antiAliasingUsed_ = software_ ? AntiAliasingMethod::PostProcess : AntiAliasingMethod::Multisample;
    }
    const bool post = antiAliasingUsed_ == AntiAliasingMethod::PostProcess;
    target_.Begin(width, height, post ? 0 : q.antiAliasing, post);
}

void GLRenderer::ClearPass(int width, int height, const Camera* camera) {
    BeginTarget(width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    const Color clear = camera ? camera->clearColor : Color{0, 0, 0, 1};
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GLRenderer::DrawScene(const Camera& camera, int width, int height) {
    const float aspect = static_cast<float>(target_.width()) / static_cast<float>(target_.height());
    SetUpView(camera, aspect);
    const Light* sun = Sun();
    SetUpLighting(sun);
    shadowsOn_ = sun && sun->shadows && runtime_.quality().shadows != ShadowQuality::Disable && sun->shadowDistance > 0;
    if (shadowsOn_) {
        BeginPass(RenderPass::Shadows);
        ShadowPass(*sun, camera, aspect);
        EndPass();
    }
    BeginTarget(width, height);

    SortVisible();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // see mat4.h: the view's mirror turns front faces clockwise
    if (desktop_) glEnable(GL_MULTISAMPLE);  // on by default, and always on in GLES
    if (shadowsOn_) shadowMap_->BindTexture(1);
    glActiveTexture(GL_TEXTURE0);

    BeginPass(RenderPass::Opaque);
    OpaquePass();
    EndPass();
    BeginPass(RenderPass::Sky);
    SkyPass(camera, aspect);
    EndPass();
    BeginPass(RenderPass::Transparent);
    TransparentPass();
    EndPass();
    BeginPass(RenderPass::Particles);
    ParticlePass();
    EndPass();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GLRenderer::SetUpView(const Camera& camera, float aspect) {
    const Transform& ct = camera.transform();
    cameraPosition_ = ct.position();
    const Quat cameraRotation = ct.rotation();
    cameraRight_ = cameraRotation.Right();
    cameraUp_ = cameraRotation.Up();
    cameraForward_ = cameraRotation.Forward();
    const float near = std::max(camera.nearClipPlane, 1e-3f);
    const float far = std::max(camera.farClipPlane, near * 2);
    viewProj_ = Mat4::Perspective(camera.fieldOfView, aspect, near, far) * Mat4::View(cameraPosition_, cameraRotation);
    frustum_ = Frustum(viewProj_);
}

void GLRenderer::SetUpLighting(const Light* sun) {
    const Scene* scene = runtime_.activeScene();
    const RenderSettings settings = scene ? scene->renderSettings : RenderSettings{};
    fog_[0] = settings.fogColor.r, fog_[1] = settings.fogColor.g, fog_[2] = settings.fogColor.b;
    fog_[3] = settings.fog ? std::max(settings.fogDensity, 0.0f) : 0.0f;
    if (sun) {
        sunToward_ = -sun->transform().forward().Normalized();
        sunColor_ = {sun->color.r * sun->intensity, sun->color.g * sun->intensity, sun->color.b * sun->intensity, 1};
        ambient_ = sun->ambient;
    } else {
        sunToward_ = Vec3::Up();
        sunColor_ = {0, 0, 0, 1};
        ambient_ = settings.ambientLight;
    }
}

void GLRenderer::SortVisible() {
    opaque_.clear();
    transparent_.clear();
    for (Item& item : items_) {
        if (!frustum_.Intersects(item.center, item.extents)) {
            ++stats_.culled;
            continue;
        }
        item.distance = Distance(item.center, cameraPosition_);
        // Near first by the box's nearest point, and a large box after the small ones beside it:
        // the road piece the camera rides over comes before the scenery around everything, and
        // the car in front of the camera before the road piece.
        const Vec3 outside{std::max(std::fabs(cameraPosition_.x - item.center.x) - item.extents.x, 0.0f),
                           std::max(std::fabs(cameraPosition_.y - item.center.y) - item.extents.y, 0.0f),
                           std::max(std::fabs(cameraPosition_.z - item.center.z) - item.extents.z, 0.0f)};
        item.order = outside.Length() + kOrderPerSize * item.extents.Length();
        // With shadows on every lit surface takes the shadowed program, those that receive none
        // or stand beyond the shadows' reach too: a software rasteriser compiles each program
        // on its first draw, and a second lit one cost a cold launch more than its lookup costs
        // the frame.
        if (shadowsOn_ && (item.features & GLPrograms::kLit)) item.features |= GLPrograms::kShadows;
        (item.material->transparent || item.material->thinLines ? transparent_ : opaque_).push_back(&item);
    }
    std::sort(opaque_.begin(), opaque_.end(), [](const Item* a, const Item* b) {
        if (a->order != b->order) return a->order < b->order;
        if (a->features != b->features) return a->features < b->features;
        return a->material < b->material;
    });
    std::sort(transparent_.begin(), transparent_.end(), [](const Item* a, const Item* b) { return a->distance > b->distance; });
}

void GLRenderer::OpaquePass() { DrawList(opaque_); }

void GLRenderer::TransparentPass() {
    if (transparent_.empty()) return;
    glEnable(GL_BLEND);
    BlendOver();
    glDepthMask(GL_FALSE);
    DrawList(transparent_);
}

void GLRenderer::DrawList(const std::vector<const Item*>& list) {
    programFeatures_ = ~0u;  // whatever was bound before (the sky) is not a surface program
    for (const Item* item : list) {
        const unsigned f = item->features;
        if (f != programFeatures_) {
            programFeatures_ = f;
            program_ = &programs_.Surface(f);
            UseSurfaceProgram(*program_);
            lastMaterial_ = nullptr;
        }
        DrawItem(*item, *program_);
    }
}

void GLRenderer::ResolvePass(bool sceneDrawn) {
    target_.Resolve();
    // A cleared frame has no edges: the frames before the first scene (the launch's) then do not
    // compile the pass.
    if (!target_.postProcess() || !sceneDrawn) return;
    GLProgram& p = programs_.EdgeSmoothing();
    glUseProgram(p.id);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, target_.sceneTexture());
    glBindVertexArray(skyVao_);  // no attributes: the triangle comes from gl_VertexID
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
    ++stats_.drawCalls;
    ++stats_.triangles;
}

void GLRenderer::OverlayPasses() {
    if (overlays_.empty()) return;
    target_.BindResolved();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    for (const auto& overlay : overlays_) overlay->Draw(target_.width(), target_.height());
}

void GLRenderer::FinishFrame() {
    if (frame_ % kSweepEveryFrames == 0) meshes_.Sweep();
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", e);
        Report(std::string("GL error ") + code + " in frame " + std::to_string(frame_));
    }
}

void GLRenderer::BeginPass(RenderPass pass) {
    pass_ = pass;
    if (profiling_.fragments && desktop_) {
        if (!passQueries_[0]) glGenQueries(2, passQueries_);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, passQueries_[0]);
        glBeginQuery(GL_SAMPLES_PASSED, passQueries_[1]);
    }
    if (profiling_.time) passStart_ = std::chrono::steady_clock::now();
}

void GLRenderer::EndPass() {
    const int k = static_cast<int>(pass_);
    if (profiling_.time) {
        glFinish();
        stats_.passMilliseconds[k] +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - passStart_).count();
    }
    if (profiling_.fragments && desktop_) {
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint64 fragments = 0, samples = 0;
        glGetQueryObjectui64v(passQueries_[0], GL_QUERY_RESULT, &fragments);
        glGetQueryObjectui64v(passQueries_[1], GL_QUERY_RESULT, &samples);
        stats_.passFragments[k] += static_cast<std::int64_t>(fragments);
        stats_.passSamples[k] += static_cast<std::int64_t>(samples);
    }
    pass_ = RenderPass::Count;
}

// ---------------------------------------------------------------- passes

void GLRenderer::ShadowPass(const Light& sun, const Camera& camera, float aspect) {
    if (!shadowMap_) shadowMap_ = std::make_unique<GLShadowMap>(std::vector<int>(std::begin(shadowMapSizes_), std::end(shadowMapSizes_)));
    const Transform& ct = camera.transform();
    const float near = std::max(camera.nearClipPlane, 1e-3f);
    const float distance = std::clamp(sun.shadowDistance, near * 2, std::max(camera.farClipPlane, near * 2));
    // The heights of the lit receivers in view within the shadow distance bound the boxes: the
    // view's sky half then takes no texels.
    float floorY = 1e9f, ceilingY = -1e9f;
    for (const Item& item : items_) {
        if (!item.renderer->receiveShadows || !(item.features & GLPrograms::kLit) || item.material->transparent) continue;
        if (Distance(item.center, ct.position()) - item.extents.Length() > distance) continue;
        if (!frustum_.Intersects(item.center, item.extents)) continue;
        floorY = std::min(floorY, item.center.y - item.extents.y);
        ceilingY = std::max(ceilingY, item.center.y + item.extents.y);
    }
    cascadeSplit_ = std::clamp(kShadowSplit, near * 1.5f, distance * 0.5f);
    const float ends[kShadowCascades + 1] = {near, cascadeSplit_, distance};

    shadowMap_->Begin();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // open meshes (a deck, a sign) must cast from both sides
    glCullFace(GL_BACK);      // closed ones from the faces toward the sun
    glFrontFace(GL_CW);       // the sun's view is mirrored as the camera's is
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kSlopeBiasFactor, kSlopeBiasUnits);
    GLProgram& depth = programs_.Depth();
    glUseProgram(depth.id);
    stats_.shadowCasters = 0;
    for (int c = 0; c < kShadowCascades; ++c) {
        ShadowBox box = ShadowBox::Fit(ct.position(), ct.rotation(), camera.fieldOfView, aspect, ends[c], ends[c + 1],
                                       -sunToward_, shadowMapSizes_[c], floorY, ceilingY);
        // Widening the box toward the sun for every caster that can reach its stretch of the
        // view comes first; those that can are kept for the draw. A stretch with nothing to
        // receive a shadow gets none.
        cascadeCasters_.clear();
        if (!box.receivesNothing)
            for (const Item* item : casters_)
                if (box.TakeCaster(item->center, item->extents)) cascadeCasters_.push_back(item);
        Cascade& cascade = cascades_[c];
        cascade.lightViewProj = box.ViewProjection();
        const float texel = box.texelSize(shadowMapSizes_[c]);
        cascade.normalOffset = texel * kNormalOffsetTexels;
        const float depthRange = box.maxDepth - box.minDepth + 2.0f;  // the margin in ViewProjection
        cascade.bias = texel * kDepthBiasTexels / depthRange;
        if (c == 0) stats_.shadowTexel = texel;

        shadowMap_->Use(c);
        bool culling = false;
        for (const Item* item : cascadeCasters_) {
            if (item->renderer->closedCaster != culling) {
                culling = item->renderer->closedCaster;
                if (culling) glEnable(GL_CULL_FACE);
                else glDisable(GL_CULL_FACE);
            }
            SetMat4(depth.mvp, cascade.lightViewProj * item->model);
            glBindVertexArray(item->mesh->vao);
            glDrawElements(GL_TRIANGLES, item->mesh->indexCount, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawCalls;
            stats_.triangles += item->mesh->indexCount / 3;
        }
        stats_.shadowCasters += static_cast<int>(cascadeCasters_.size());
        glDisable(GL_CULL_FACE);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GLRenderer::UseSurfaceProgram(GLProgram& p) {
    glUseProgram(p.id);
    if (p.frameStamp == frame_) return;
    p.frameStamp = frame_;
    SetMat4(p.viewProj, viewProj_);
    SetVec3(p.cameraPos, cameraPosition_);
    if (p.fog >= 0) glUniform4fv(p.fog, 1, fog_);
    SetVec3(p.sunDir, sunToward_);
    SetRgb(p.sunColor, sunColor_);
    SetRgb(p.ambient, ambient_);
    if (p.viewport >= 0) glUniform2f(p.viewport, static_cast<float>(target_.width()), static_cast<float>(target_.height()));
    if (p.lightViewProj0 < 0) return;  // no shadows in this program
    SetMat4(p.lightViewProj0, cascades_[0].lightViewProj);
    SetMat4(p.lightViewProj1, cascades_[1].lightViewProj);
    if (p.shadowNormalOffset >= 0) glUniform2f(p.shadowNormalOffset, cascades_[0].normalOffset, cascades_[1].normalOffset);
    if (p.shadowBias >= 0) glUniform2f(p.shadowBias, cascades_[0].bias, cascades_[1].bias);
    if (p.cascade >= 0) glUniform4f(p.cascade, cameraForward_.x, cameraForward_.y, cameraForward_.z, cascadeSplit_);
    const int rects[] = {p.shadowRect0, p.shadowRect1}, inners[] = {p.shadowInner0, p.shadowInner1};
    for (int c = 0; c < kShadowCascades; ++c) {
        float rect[4];
        shadowMap_->Rect(c, rect);
        if (rects[c] >= 0) glUniform4fv(rects[c], 1, rect);
        // The filter's four texels stay inside the cascade's region.
        const float edge = 0.5f / static_cast<float>(shadowMapSizes_[c]);
        const float inner[4] = {rect[0] + rect[2] * edge, rect[1] + rect[3] * edge, rect[0] + rect[2] * (1 - edge),
                                rect[1] + rect[3] * (1 - edge)};
        if (inners[c] >= 0) glUniform4fv(inners[c], 1, inner);
    }
}

void GLRenderer::DrawItem(const Item& item, GLProgram& p) {
    SetMat4(p.model, item.model);
    if (p.receiveShadows >= 0) glUniform1f(p.receiveShadows, item.renderer->receiveShadows ? 1.0f : 0.0f);
    if (p.normalMatrix >= 0) {
        float normal[9];
        NormalMatrix(item.model, normal);
        glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, normal);
    }
    // Draws come sorted by material: its colour and texture change only between runs of them.
    if (item.material != lastMaterial_) {
        lastMaterial_ = item.material;
        SetColor(p.color, item.material->color);
        if (item.texture) glBindTexture(GL_TEXTURE_2D, item.texture);
    }
    glBindVertexArray(item.mesh->vao);
    glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += item.mesh->indexCount / 3;
}

const Material* GLRenderer::SkyMaterial(const Camera& camera) const {
    const Skybox* skybox = camera.GetComponent<Skybox>();
    if (!skybox || !skybox->enabled() || !skybox->material || skybox->material->shader != ShaderKind::Sky) return nullptr;
    return skybox->material.get();
}

void GLRenderer::StartSkyBake(const Material& m) {
    const SkyColours wanted{m.GetColor("_TopColor", {0.25f, 0.45f, 0.85f, 1}), m.GetColor("_HorizonColor", {0.75f, 0.82f, 0.9f, 1}),
                            m.GetColor("_GroundColor", {0.35f, 0.33f, 0.3f, 1}), m.GetColor("_CloudColor", {1, 1, 1, 0})};
    if ((skyCube_ || skyBake_.running()) && wanted == skyBaked_) return;
    if (skyBake_.running()) UploadSky();  // the one before, for a frame that reads it meanwhile
    skyBaked_ = wanted;
    skyBake_.Start(wanted, skyCubeSize_);
}

void GLRenderer::UploadSky() {
    const std::vector<std::uint8_t> texels = skyBake_.Take();  // let go once uploaded: the driver keeps its copy
    if (!skyCube_) {
        glGenTextures(1, &skyCube_);
        glBindTexture(GL_TEXTURE_CUBE_MAP, skyCube_);
        for (int f = 0; f < 6; ++f)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f), 0, GL_RGBA8, skyCubeSize_, skyCubeSize_, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
        if (desktop_) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);  // always so in GLES 3
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, skyCube_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const std::size_t face = static_cast<std::size_t>(skyCubeSize_) * skyCubeSize_ * 4;
    for (int f = 0; f < 6; ++f)
        glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f), 0, 0, 0, skyCubeSize_, skyCubeSize_, GL_RGBA,
                        GL_UNSIGNED_BYTE, texels.data() + f * face);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
}

void GLRenderer::SkyPass(const Camera& camera, float aspect) {
    const Material* sky = SkyMaterial(camera);
    if (!sky) return;
    const Material& m = *sky;
    if (skyBake_.running()) UploadSky();
    GLProgram& p = programs_.Sky();
    glUseProgram(p.id);
    const Quat r = camera.transform().rotation();
    const float tanY = std::tan(0.5f * camera.fieldOfView * kDeg2Rad);
    SetVec3(p.skyForward, r.Forward());
    SetVec3(p.skyRight, r.Right() * (tanY * aspect));
    SetVec3(p.skyUp, r.Up() * tanY);
    SetRgb(p.sunColor, m.GetColor("_SunColor", {1, 0.95f, 0.8f, 1}));
    // The disc sits at _SunElevation above the horizon, turned about world up by _Rotation (a
    // positive turn carries it from +z toward +x, like every yaw in the game), and so do the clouds.
    const float elevation = m.GetFloat("_SunElevation", 30) * kDeg2Rad;
    const float azimuth = m.GetFloat("_Rotation", 0) * kDeg2Rad;
    SetVec3(p.skySun, {std::sin(azimuth) * std::cos(elevation), std::sin(elevation), std::cos(azimuth) * std::cos(elevation)});
    const float radius = std::max(m.GetFloat("_SunSize", 2), 0.0f) * kDeg2Rad;
    if (p.sunDisc >= 0) {
        if (radius > 0) glUniform2f(p.sunDisc, std::cos(radius), std::cos(radius * 0.8f));
        else glUniform2f(p.sunDisc, 2, 3);  // no disc and no glow
    }
    if (p.skyTurn >= 0) glUniform2f(p.skyTurn, std::cos(azimuth), std::sin(azimuth));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, skyCube_);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);  // the screen triangle is wound for the screen, not the mirrored view
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    ++stats_.drawCalls;
    stats_.triangles += 1;
}

void GLRenderer::ParticlePass() {
    const EnabledList<ParticleSystem> particles = runtime_.Enabled<ParticleSystem>();
    if (particles.empty()) return;
    glEnable(GL_BLEND);
    BlendOver();
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(particleVao_);
    for (const ParticleSystem* system : particles) {
        const auto& list = system->particles();
        if (system->IsDestroying() || list.empty() || !system->material) continue;
        particleVertices_.clear();
        for (const ParticleSystem::Particle& q : list) {
            const float h = q.size * 0.5f;
            const Vec3 r = cameraRight_ * h, u = cameraUp_ * h;
            const std::uint8_t c[4] = {ToByte(q.color.r), ToByte(q.color.g), ToByte(q.color.b), ToByte(q.color.a)};
            const Vec3 corners[4] = {q.position - r - u, q.position + r - u, q.position + r + u, q.position - r + u};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k)
                particleVertices_.push_back({{corners[k].x, corners[k].y, corners[k].z}, {c[0], c[1], c[2], c[3]}, {uvs[k][0], uvs[k][1]}});
        }
        const std::size_t quads = list.size();
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVertices_.size() * sizeof(ParticleVertex)),
                     particleVertices_.data(), GL_STREAM_DRAW);
        if (quads > particleIndexCapacity_) {
            particleIndexCapacity_ = std::max(quads, particleIndexCapacity_ * 2);
            particleIndices_.clear();
            for (std::uint32_t i = 0; i < particleIndexCapacity_; ++i)
                particleIndices_.insert(particleIndices_.end(), {4 * i, 4 * i + 1, 4 * i + 2, 4 * i, 4 * i + 2, 4 * i + 3});
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleIndices_.size() * sizeof(std::uint32_t)),
                         particleIndices_.data(), GL_STATIC_DRAW);
        }
        const Material& m = *system->material;
        unsigned texture = m.mainTexture ? meshes_.Texture(m.mainTexture, error_) : 0;
        if (!error_.empty()) {
            Report(error_ + " (material " + m.name + ")");
            error_.clear();
        }
        GLProgram& p = programs_.Particle(texture != 0);
        glUseProgram(p.id);
        SetMat4(p.viewProj, viewProj_);
        SetVec3(p.cameraPos, cameraPosition_);
        if (p.fog >= 0) glUniform4fv(p.fog, 1, fog_);
        SetColor(p.color, m.color);
        if (texture) glBindTexture(GL_TEXTURE_2D, texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<std::int64_t>(quads * 2);
    }
    glEnable(GL_CULL_FACE);
}

std::vector<std::uint8_t> GLRenderer::ReadPixels(int& width, int& height) {
    std::vector<std::uint8_t> pixels = target_.ReadPixels();
    width = pixels.empty() ? 0 : target_.width();
    height = pixels.empty() ? 0 : target_.height();
    return pixels;
}

}  // namespace Kestrel::Engine
