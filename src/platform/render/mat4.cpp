/*
 * Builds and combines the renderer's matrices, then derives culling data from them. TRS places a
 * model in the world, while View followed by Perspective or Ortho takes world points to clip
 * space, so a chain reads right to left as projection * view * model. A Frustum takes its planes
 * from such a projection * view product, and WorldBox turns a mesh's local bounds into the centre
 * and half extents that Intersects tests. The builders start from Mat4's default identity and
 * write only the entries that differ from it.
 */
#include "platform/render/mat4.h"

#include <cmath>

namespace Kestrel::Engine {

// The right operand acts on a point first: (a * b) applied to p is a applied to b * p. The sum
// goes into a separate result, so m = m * m reads unmodified inputs.
Mat4 Mat4::operator*(const Mat4& b) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * b.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
    const float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    const float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    const float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    const float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // An affine matrix gives w = 1 and the divide changes nothing. Under a perspective matrix w is
    // the distance in front of the eye, so a point in the eye's plane has w = 0 and comes back
    // undivided.
    return w != 0 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

Mat4 Mat4::Inverse() const {
    // Cofactor expansion (the classic unrolled form), in double for the far plane's sake.
    const float* a = m;
    double inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first column of the matrix times the first row of the adjugate, which reuses cofactors
    // already computed.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // r is still the identity here. The test is exact, so a nearly singular matrix goes on and
    // yields very large entries.
    if (det == 0) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / det);
    return r;
}

// The columns are the rotated axes, each stretched by its own scale; the bottom row stays 0, 0, 0,
// 1.
Mat4 Mat4::TRS(Vec3 position, Quat rotation, Vec3 scale) {
    const Vec3 x = rotation * Vec3{scale.x, 0, 0};
    const Vec3 y = rotation * Vec3{0, scale.y, 0};
    const Vec3 z = rotation * Vec3{0, 0, scale.z};
    Mat4 r;
    for (int k = 0; k < 3; ++k) {
        r.at(k, 0) = x[k];
        r.at(k, 1) = y[k];
        r.at(k, 2) = z[k];
        r.at(k, 3) = position[k];
    }
    return r;
}

Mat4 Mat4::View(Vec3 position, Quat rotation) {
    // Rows are the camera's right, up and -forward (the flip), so eye = R^T (p - eye position).
    const Vec3 axes[3] = {rotation.Right(), rotation.Up(), -rotation.Forward()};
    Mat4 r;
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) = axes[row].x;
        r.at(row, 1) = axes[row].y;
        r.at(row, 2) = axes[row].z;
        // Moves the eye to the origin. Unrotated at z = 5, the third row is (0, 0, -1, 5), so a
        // point at z = 8 lands at -3, three units ahead.
        r.at(row, 3) = -Dot(axes[row], position);
    }
    return r;
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float near, float far) {
    const float f = 1.0f / std::tan(0.5f * fovYDegrees * kDeg2Rad);
    Mat4 r;
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // With near 1 and far 3 this is -2 and the next entry -3: z = -1 gives -1 / 1 = -1, and z = -3
    // gives 3 / 3 = 1.
    r.at(2, 2) = (far + near) / (near - far);
    r.at(2, 3) = 2.0f * far * near / (near - far);
    // Copies -z into w, so the divide shrinks things with distance.
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
}

Mat4 Mat4::Ortho(float left, float right, float bottom, float top, float near, float far) {
    Mat4 r;
    r.at(0, 0) = 2.0f / (right - left);
    r.at(1, 1) = 2.0f / (top - bottom);
    r.at(2, 2) = -2.0f / (far - near);
    r.at(0, 3) = -(right + left) / (right - left);
    r.at(1, 3) = -(top + bottom) / (top - bottom);
    r.at(2, 3) = -(far + near) / (far - near);
    return r;
}

void NormalMatrix(const Mat4& model, float out[9]) {
    const float a = model.at(0, 0), b = model.at(0, 1), c = model.at(0, 2);
    const float d = model.at(1, 0), e = model.at(1, 1), f = model.at(1, 2);
    const float g = model.at(2, 0), h = model.at(2, 1), i = model.at(2, 2);
    // The cofactor matrix is det * inverse transpose; its scale does not matter, the shader
    // normalises. Only its sign does, so a mirroring scale keeps normals pointing out.
    const float cof[3][3] = {{e * i - f * h, f * g - d * i, d * h - e * g},
                             {c * h - b * i, a * i - c * g, b * g - a * h},
                             {b * f - c * e, c * d - a * f, a * e - b * d}};
    const float det = a * cof[0][0] + b * cof[0][1] + c * cof[0][2];
    // A scale of (-1, 1, 1) has cofactors (1, -1, -1) and det -1; the sign turns them into (-1, 1,
    // 1).
    const float s = det < 0 ? -1.0f : 1.0f;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) out[col * 3 + row] = s * cof[row][col];
}

Frustum::Frustum(const Mat4& vp) {
    // Gribb–Hartmann: each plane is the last row of the matrix plus or minus another row.
    for (int p = 0; p < 6; ++p) {
        // Planes come in pairs, left and right, bottom and top, near and far. They are not
        // normalised, so they serve sign tests but not distances in metres.
        const int row = p / 2;
        const float sign = (p % 2 == 0) ? 1.0f : -1.0f;
        for (int k = 0; k < 4; ++k) planes[p][k] = vp.at(3, k) + sign * vp.at(row, k);
    }
}

bool Frustum::Intersects(Vec3 c, Vec3 e) const {
    for (const auto& p : planes) {
        const float distance = p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3];
        // The box's reach along the plane's normal, scaled by the same normal length as distance,
        // so their sum keeps the right sign.
        const float radius = std::fabs(p[0]) * e.x + std::fabs(p[1]) * e.y + std::fabs(p[2]) * e.z;
        if (distance + radius < 0) return false;
    }
    // Conservative: a box outside near a frustum corner may be behind no single plane and still
    // pass.
    return true;
}

void WorldBox(const Mat4& model, Vec3 localMin, Vec3 localMax, Vec3& center, Vec3& extents) {
    const Vec3 c = (localMin + localMax) * 0.5f, e = (localMax - localMin) * 0.5f;
    center = model.TransformPoint(c);
    // Absolute values add up each local axis's reach. A quarter turn about y takes half extents
    // (2, 1, 0.5) to (0.5, 1, 2). This holds for affine models only.
    for (int row = 0; row < 3; ++row)
        extents[row] = std::fabs(model.at(row, 0)) * e.x + std::fabs(model.at(row, 1)) * e.y +
                       std::fabs(model.at(row, 2)) * e.z;
}

}  // namespace Kestrel::Engine
