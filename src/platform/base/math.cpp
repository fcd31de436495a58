/*
 * Builds, converts and interpolates rotations, with the 3×3 matrices that go with them. AngleAxis
 * is the base of Euler and of the half turn in FromToRotation; LookRotation makes three
 * perpendicular axes and hands them to FromBasis; EulerAngles reads its angles off Mat3::FromQuat.
 * Slerp and RotateTowards both end in SlerpUnclamped and differ in how they bound the step.
 * Directions too short to normalise give the identity.
 */
#include "platform/base/math.h"

namespace Kestrel::Engine {

Quat AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    if (n == Vec3::Zero()) return Quat::Identity();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) * AngleAxis(zDeg, Vec3::Forward());
}

Vec3 EulerAngles(Quat q) {
    // Inverse of R = Ry * Rx * Rz: the matrix element m[1][2] = -sin(x).
    Mat3 m = Mat3::FromQuat(q.Normalized());
    // Rounding can push the element just past 1, where asin would return NaN.
    float sx = Clamp(-m.m[1][2], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m.m[0][2], m.m[2][2]);
        z = std::atan2(m.m[1][0], m.m[1][1]);
    } else {  // gimbal lock: fold the roll into the yaw
        // With x at 90 only y - z is determined: Euler(90, 50, 20) comes back as (90, 30, 0), the
        // same rotation.
        y = std::atan2(-m.m[2][0], m.m[0][0]);
        z = 0.0f;
    }
    return {Repeat(x * kRad2Deg, 360.0f), Repeat(y * kRad2Deg, 360.0f), Repeat(z * kRad2Deg, 360.0f)};
}

static Quat FromBasis(Vec3 x, Vec3 y, Vec3 z) {
    // Columns x, y, z of a rotation matrix to a quaternion (Shepperd's method, stable branch).
    float trace = x.x + y.y + z.z;
    Quat q;
    // Each branch divides by four times a component that is not small, which keeps rounding error
    // low. A half turn about x has trace -1, takes the second branch with s = 4 and gives (1, 0,
    // 0, 0).
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    } else if (x.x > y.y && x.x > z.z) {
        float s = std::sqrt(1.0f + x.x - y.y - z.z) * 2.0f;
        q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (y.y > z.z) {
        float s = std::sqrt(1.0f + y.y - x.x - z.z) * 2.0f;
        q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        float s = std::sqrt(1.0f + z.z - x.x - y.y) * 2.0f;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    return q.Normalized();
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 z = forward.Normalized();
    if (z == Vec3::Zero()) return Quat::Identity();
    Vec3 x = Cross(up, z).Normalized();
    if (x == Vec3::Zero()) {  // up parallel to forward: any perpendicular will do
        x = Cross(std::fabs(z.y) < 0.9f ? Vec3::Up() : Vec3::Right(), z).Normalized();
    }
    Vec3 y = Cross(z, x);
    return FromBasis(x, y, z);
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    if (a == Vec3::Zero() || b == Vec3::Zero()) return Quat::Identity();
    float d = Dot(a, b);
    if (d < -0.999999f) {  // opposite: turn half way round any perpendicular axis
        Vec3 axis = Cross(Vec3::Right(), a);
        if (axis.LengthSquared() < 1e-6f) axis = Cross(Vec3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vec3 c = Cross(a, b);
    // This is the half-angle quaternion times 2 cos(half angle), so normalising finishes it
    // without trigonometry: right to up gives (0, 0, 1, 1), then (0, 0, 0.707, 0.707).
    return Quat{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quat SlerpUnclamped(Quat a, Quat b, float t) {
    float d = Dot(a, b);
    if (d < 0.0f) {  // take the short way round
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {  // nearly equal: normalised lerp avoids dividing by a tiny sine
        return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}.Normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Quat Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

float Angle(Quat a, Quat b) {
    float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    // Near 1 acos magnifies rounding, so rotations within about 0.16 degrees count as equal.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = Angle(from, to);
    // For maxDegrees of zero or more this also keeps a zero angle out of the division below; 90
    // degrees apart with a limit of 30 gives t = 1/3.
    if (angle <= maxDegrees) return to;
    return SlerpUnclamped(from, to, maxDegrees / angle);
}

// Needs a unit q: the diagonal relies on its squares summing to 1.
Mat3 Mat3::FromQuat(Quat q) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat3 r;
    r.m[0][0] = 1 - 2 * (yy + zz); r.m[0][1] = 2 * (xy - wz);     r.m[0][2] = 2 * (xz + wy);
    r.m[1][0] = 2 * (xy + wz);     r.m[1][1] = 1 - 2 * (xx + zz); r.m[1][2] = 2 * (yz - wx);
    r.m[2][0] = 2 * (xz - wy);     r.m[2][1] = 2 * (yz + wx);     r.m[2][2] = 1 - 2 * (xx + yy);
    return r;
}

Mat3 Mat3::Diagonal(Vec3 d) {
    Mat3 r;
    // r starts as the identity, so the off-diagonal elements are already zero.
    r.m[0][0] = d.x; r.m[1][1] = d.y; r.m[2][2] = d.z;
    return r;
}

Mat3 Mat3::operator*(const Mat3& b) const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
    return r;
}

Mat3 Mat3::Transposed() const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
    return r;
}

}  // namespace Kestrel::Engine
