#include "platform/render/gl_shadow_map.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Kestrel::Engine {

ShadowBox ShadowBox::Fit(Vec3 cameraPosition, Quat cameraRotation, float fovYDegrees, float aspect, float near,
                         float distance, Vec3 sunDirection, int resolution, float floorY, float ceilingY) {
    ShadowBox box;
    const Vec3 rays = sunDirection.Normalized();
    // Any up will do for the sun's frame; one off the rays' axis avoids a degenerate look.
    box.rotation = LookRotation(rays, std::fabs(rays.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    const Vec3 right = box.rotation.Right(), up = box.rotation.Up();
    const float tanY = std::tan(0.5f * fovYDegrees * kDeg2Rad), tanX = tanY * aspect;
    const Vec3 f = cameraRotation.Forward(), r = cameraRotation.Right(), u = cameraRotation.Up();
    // The view's corners: 0-3 near, 4-7 far, in the same order on both.
    Vec3 corners[8];
    int n = 0;
    for (float d : {near, distance})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) corners[n++] = cameraPosition + f * d + r * (sx * tanX * d) + u * (sy * tanY * d);
    // The view cut to the slab of heights: corners inside it and the edges' crossings of its faces.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                          {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    Vec3 points[8 + 24];
    int count = 0;
    for (const Vec3& c : corners)
        if (c.y >= floorY && c.y <= ceilingY) points[count++] = c;
    for (const auto& e : kEdges) {
        const Vec3 a = corners[e[0]], b = corners[e[1]];
        for (float level : {floorY, ceilingY})
            if ((a.y - level) * (b.y - level) < 0) points[count++] = a + (b - a) * ((level - a.y) / (b.y - a.y));
    }
    if (count == 0) {  // no receiver in view: any box will do, the whole view is the safe one
        box.receivesNothing = true;
        for (const Vec3& c : corners) points[count++] = c;
    }
    for (int i = 0; i < count; ++i) {
        const Vec3 p = points[i];
        const float x = Dot(p, right), y = Dot(p, up), z = Dot(p, rays);
        if (i == 0) box.minX = box.maxX = x, box.minY = box.maxY = y, box.minDepth = box.maxDepth = z;
        box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
        box.minDepth = std::min(box.minDepth, z), box.maxDepth = std::max(box.maxDepth, z);
    }
    // Snap to the texel grid: the box then moves in whole texels.
    const float texel = std::max(box.maxX - box.minX, box.maxY - box.minY) / static_cast<float>(resolution);
    if (texel > 0) {
        box.minX = std::floor(box.minX / texel) * texel;
        box.minY = std::floor(box.minY / texel) * texel;
        box.maxX = box.minX + texel * static_cast<float>(resolution);
        box.maxY = box.minY + texel * static_cast<float>(resolution);
    }
    return box;
}

bool ShadowBox::TakeCaster(Vec3 center, Vec3 extents) {
    const Vec3 axes[3] = {rotation.Right(), rotation.Up(), rotation.Forward()};
    float c[3], e[3];
    for (int k = 0; k < 3; ++k) {
        c[k] = Dot(center, axes[k]);
        e[k] = std::fabs(axes[k].x) * extents.x + std::fabs(axes[k].y) * extents.y + std::fabs(axes[k].z) * extents.z;
    }
    if (c[0] + e[0] < minX || c[0] - e[0] > maxX || c[1] + e[1] < minY || c[1] - e[1] > maxY) return false;
    if (c[2] - e[2] > maxDepth) return false;  // wholly beyond the view: its shadow falls further away
    minDepth = std::min(minDepth, c[2] - e[2]);
    return true;
}

Mat4 ShadowBox::ViewProjection() const {
    // A margin on the depth range keeps the nearest caster and the farthest receiver off its ends.
    const float margin = 1.0f;  // m
    return Mat4::Ortho(minX, maxX, minY, maxY, minDepth - margin, maxDepth + margin) *
           Mat4::View(Vec3::Zero(), rotation);
}

GLShadowMap::GLShadowMap(std::vector<int> sizes) : sizes_(std::move(sizes)) {
    for (int size : sizes_) {
        left_.push_back(width_);
        width_ += size;
        height_ = std::max(height_, size);
    }
    glGenTextures(1, &depth_);
    glBindTexture(GL_TEXTURE_2D, depth_);
    // 16-bit depth, half the memory of 24 (stored in 32): the boxes are fitted tightly, so a step
    // is millimetres even in the far cascade, well under the bias of a few texels.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width_, height_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    // Hard shadows; the linear filter blends the four nearest comparisons so that edges do not
    // show the texel grid as stairs.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &depth_);
        throw std::runtime_error("shadow map framebuffer incomplete");
    }
}

GLShadowMap::~GLShadowMap() {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &depth_);
}

void GLShadowMap::Begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void GLShadowMap::Use(int cascade) {
    const auto c = static_cast<std::size_t>(cascade);
    glViewport(left_[c], 0, sizes_[c], sizes_[c]);
}

void GLShadowMap::Rect(int cascade, float rect[4]) const {
    const auto c = static_cast<std::size_t>(cascade);
    rect[0] = static_cast<float>(left_[c]) / static_cast<float>(width_);
    rect[1] = 0;
    rect[2] = static_cast<float>(sizes_[c]) / static_cast<float>(width_);
    rect[3] = static_cast<float>(sizes_[c]) / static_cast<float>(height_);
}

void GLShadowMap::BindTexture(int unit) const {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, depth_);
}

}  // namespace Kestrel::Engine
