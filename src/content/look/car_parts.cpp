/*
 * Turns a few measurements into the faces of a car, added to MeshBuilders that the caller owns.
 * AppendArch only extends a side profile; the other functions add faces, giving each an outward
 * direction and leaving the winding to the builder. Trim faces take the builder's current vertex
 * colour, so it is set before each group of them.
 */
#include "content/look/car_parts.h"

#include <cmath>

#include "content/look/look_materials.h"

namespace Kestrel::Content {

using Engine::Vec2;
using Engine::Vec3;

void AppendArch(std::vector<Vec2>& profile, float centreZ, float centreY, float radius, float sillY, int steps) {
    profile.push_back({centreZ - radius, sillY});
    for (int i = 0; i <= steps; ++i) {
        // The angle falls from pi to 0, so the arc runs from the rear over the top to the front.
        // With 5 steps it gives 6 points 36 degrees apart, 8 with the two on the sill; `steps`
        // must be at least 1.
        const float a = Engine::kPi * (1.0f - static_cast<float>(i) / static_cast<float>(steps));
        profile.push_back({centreZ + radius * std::cos(a), centreY + radius * std::sin(a)});
    }
    profile.push_back({centreZ + radius, sillY});
}

void AddGlasshouse(MeshBuilder& paint, MeshBuilder& trim, const Glasshouse& g) {
    const Vec3 bl{-g.baseHalf, g.baseY, g.rearZ}, br{g.baseHalf, g.baseY, g.rearZ};
    const Vec3 fl{-g.baseHalf, g.baseY, g.frontZ}, fr{g.baseHalf, g.baseY, g.frontZ};
    const Vec3 rl{-g.roofHalf, g.roofY, g.roofRearZ}, rr{g.roofHalf, g.roofY, g.roofRearZ};
    const Vec3 ql{-g.roofHalf, g.roofY, g.roofFrontZ}, qr{g.roofHalf, g.roofY, g.roofFrontZ};
    const auto Face = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 out, float share) {
        paint.Quad(a, b, c, d, out);
        // The window: the face shrunk toward its middle by the pillar width, pushed out a little.
        const Vec3 n = Cross(c - a, d - b).Normalized();
        // In the same plane as the paint, the glass would flicker against it.
        const Vec3 lift = (Dot(n, out) < 0 ? -n : n) * 0.01f;
        const Vec3 m = (a + b + c + d) * 0.25f;
        const auto In = [&](Vec3 p) {
            const Vec3 to = m - p;
            const float l = to.Length();
            // The pillar width is measured toward the middle, not square to the edge: 0.08 along a
            // 45 degree diagonal leaves about 0.057 of paint. A corner nearer the middle than that
            // stops there and does not cross over.
            return p + (l > g.pillar ? to * (g.pillar / l) : to) + lift;
        };
        Vec3 wa = In(a), wb = In(b), wc = In(c), wd = In(d);
        if (share < 1) {  // only the front part of a side is window: a, d are the rear corners
            wa = wb + (wa - wb) * share;
            wd = wc + (wd - wc) * share;
        }
        trim.SetColor(kGlassColor);
        trim.Quad(wa, wb, wc, wd, out);
    };
    Face(fl, fr, qr, ql, {0, g.frontZ - g.roofFrontZ, g.roofY - g.baseY}, 1);  // windscreen
    Face(br, bl, rl, rr, {0, g.roofRearZ - g.rearZ, -(g.roofY - g.baseY)}, 1);  // rear window
    Face(br, fr, qr, rr, {g.roofY - g.baseY, g.baseHalf - g.roofHalf, 0}, g.sideGlass);
    Face(bl, fl, ql, rl, {-(g.roofY - g.baseY), g.baseHalf - g.roofHalf, 0}, g.sideGlass);
    paint.Quad(rl, rr, qr, ql, Vec3::Up());
}

void AddOnFace(MeshBuilder& b, Vec2 p0, Vec2 p1, float t0, float t1, float x0, float x1) {
    const Vec2 d{p1.x - p0.x, p1.y - p0.y};
    // For a front edge going up, from (2, 0.3) to (2, 0.8), d is (0, 0.5) and the normal points to
    // +z.
    const Vec3 n = Vec3{0, -d.x, d.y}.Normalized() * 0.01f;
    const auto P = [&](float t, float x) { return Vec3{x, p0.y + d.y * t, p0.x + d.x * t} + n; };
    b.Quad(P(t0, x0), P(t0, x1), P(t1, x1), P(t1, x0), n);
}

void AddWheel(MeshBuilder& trim, Vec3 center, float radius, float halfWidth, int sides, int outward) {
    trim.SetColor(kTyreColor);
    trim.CylinderX(center, radius, halfWidth, sides, outward == 0);
    if (outward != 0) {
        std::vector<Vec3> cap;
        for (int i = 0; i < sides; ++i) {
            // The same half-step angles as in CylinderX, so that the cap's corners meet the
            // tread's; with 12 sides the first lies at 15 degrees.
            const float a = 2 * Engine::kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
            cap.push_back(center + Vec3{outward * halfWidth, radius * std::cos(a), radius * std::sin(a)});
        }
        trim.Polygon(cap, Vec3{static_cast<float>(outward), 0, 0});
    }
    // Spokes in two tones, so that a turning wheel is seen to turn.
    constexpr int kSpokes = 10;
    const float rim = radius * 0.62f;
    for (const int side : {-1, 1}) {
        if (outward != 0 && side != outward) continue;
        const Vec3 hub = center + Vec3{side * (halfWidth + 0.004f), 0, 0};
        for (int i = 0; i < kSpokes; ++i) {
            const float a0 = 2 * Engine::kPi * static_cast<float>(i) / kSpokes;
            const float a1 = 2 * Engine::kPi * static_cast<float>(i + 1) / kSpokes;
            // The spoke count is even, so the tones still alternate where the last meets the
            // first.
            trim.SetColor(i % 2 ? kRimDarkColor : kRimColor);
            trim.Triangle(hub, hub + Vec3{0, rim * std::cos(a0), rim * std::sin(a0)},
                          hub + Vec3{0, rim * std::cos(a1), rim * std::sin(a1)}, Vec3{static_cast<float>(side), 0, 0});
        }
    }
    // Back to white, or the next faces would take the rim's colour.
    trim.SetColor({1, 1, 1, 1});
}

}  // namespace Kestrel::Content
