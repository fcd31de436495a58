// The sun's shadow map: cascades side by side in one depth texture, each drawn from the sun with
// an orthographic box fitted around one stretch of the camera's view (the nearest for the first,
// out to Light::shadowDistance for the last), extended toward the sun only as far as the casters
// that can throw a shadow into it. Tight boxes are what make small cascades sharp and cheap: the
// cost is in the depth pass's fill, so only the casters inside a box are drawn into it.
#pragma once

#include <vector>

#include "platform/base/math.h"
#include "platform/render/mat4.h"

namespace Kestrel::Engine {

// The box in the sun's frame: x, y across the sun's rays, depth along them.
struct ShadowBox {
    Quat rotation;  // the sun's frame: forward along the rays
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    float minDepth = 0, maxDepth = 0;  // m along the rays from the world origin
    bool receivesNothing = false;       // the view's stretch lies wholly outside the heights

    // Fits the box around the camera's view from `near` to `distance`, cut to the heights
    // between `floorY` and `ceilingY` (m, world; where the receivers are: the sky half of a view
    // needs no shadow texels), its x/y snapped to whole texels of a `resolution`² map so that
    // shadow edges do not crawl as the camera moves. A stretch wholly above or below those
    // heights gets the box of the whole stretch and `receivesNothing`.
    static ShadowBox Fit(Vec3 cameraPosition, Quat cameraRotation, float fovYDegrees, float aspect, float near,
                         float distance, Vec3 sunDirection, int resolution, float floorY = -1e9f,
                         float ceilingY = 1e9f);
    // True when a world box can throw a shadow into the fitted box; then minDepth is extended
    // to take it in.
    bool TakeCaster(Vec3 center, Vec3 extents);
    Mat4 ViewProjection() const;
    float texelSize(int resolution) const { return (maxX - minX) / static_cast<float>(resolution); }
};

class GLShadowMap {
public:
    // One square map per cascade, of sizes[c]² texels, left to right along the bottom.
    explicit GLShadowMap(std::vector<int> sizes);
    ~GLShadowMap();
    GLShadowMap(const GLShadowMap&) = delete;
    GLShadowMap& operator=(const GLShadowMap&) = delete;

    void Begin();            // binds and clears it for the depth pass
    void Use(int cascade);   // the viewport of one cascade
    void BindTexture(int unit) const;
    int resolution(int cascade) const { return sizes_[static_cast<std::size_t>(cascade)]; }
    // Where a cascade lies in the texture, in its 0..1: x, y of its corner, then width, height.
    void Rect(int cascade, float rect[4]) const;

private:
    std::vector<int> sizes_, left_;  // texels; left_ where each starts
    int width_ = 0, height_ = 0;
    unsigned fbo_ = 0, depth_ = 0;
};

}  // namespace Kestrel::Engine
