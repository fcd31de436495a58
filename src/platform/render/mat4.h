// Column-major 4x4 matrices as GL takes them, and the conversion from the game's frame to GL's.
//
// The game's frame is x right, y up, z forward; GL's eye space looks down -z. The view matrix is
// the inverse of the camera's pose followed by a flip of z. The flip is a mirror, so a triangle
// whose Cross(b - a, c - a) points at the viewer (a front face, see mesh.h) arrives on screen
// clockwise: the renderer sets glFrontFace(GL_CW). World space in the shaders stays the game's.
#pragma once

#include "platform/base/math.h"

namespace Kestrel::Engine {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[column * 4 + row]

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Mat4 operator*(const Mat4& b) const;
    Vec3 TransformPoint(Vec3 p) const;  // with the perspective divide
    Mat4 Inverse() const;               // general; the identity when singular

    // Translation, rotation, then scale applied first: the way Transform composes a world pose.
    static Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);
    // World to GL eye space for an eye at `position` looking along rotation's forward.
    static Mat4 View(Vec3 position, Quat rotation);
    // Vertical field of view in degrees; depth maps near..far to -1..1.
    static Mat4 Perspective(float fovYDegrees, float aspect, float near, float far);
    // Eye-space box to the clip cube; `near`/`far` are distances along the eye's -z.
    static Mat4 Ortho(float left, float right, float bottom, float top, float near, float far);
};

// The inverse transpose of the upper 3x3 (normals under non-uniform scale), column-major.
void NormalMatrix(const Mat4& model, float out[9]);

// The six planes of a view-projection's frustum in world space; a box is outside when it lies
// wholly behind one of them.
struct Frustum {
    float planes[6][4];  // a x + b y + c z + d >= 0 inside
    explicit Frustum(const Mat4& viewProjection);
    bool Intersects(Vec3 center, Vec3 extents) const;
};

// The world-space box around a local box under `model`, as centre and half extents.
void WorldBox(const Mat4& model, Vec3 localMin, Vec3 localMax, Vec3& center, Vec3& extents);

}  // namespace Kestrel::Engine
