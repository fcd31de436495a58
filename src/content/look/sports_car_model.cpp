#include "content/look/sports_car_model.h"

#include <vector>

#include "content/look/car_parts.h"
#include "content/look/look_materials.h"
#include "content/look/mesh_builder.h"

namespace Kestrel::Content {

using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr float kHalfWidth = 0.9f;   // m: the body collider is 1.8 m wide
constexpr float kSill = 0.2f;        // m, the body's underside
constexpr float kArchRadius = 0.38f; // m: the tyre and a little travel

SportsCarModel Build() {
    const float axle = kSportsCarWheelbase / 2, wheelY = kSportsCarWheelRadius;
    // Side view, front to back over the top, then forward along the sills and through the arches.
    std::vector<Vec2> side{{2.15f, kSill}, {2.25f, 0.36f}, {2.10f, 0.58f}, {1.30f, 0.76f}, {0.55f, 0.80f},
                           {-1.50f, 0.84f}, {-2.10f, 0.88f}, {-2.22f, 0.70f}, {-2.20f, 0.32f}, {-2.00f, kSill}};
    AppendArch(side, -axle, wheelY, kArchRadius, kSill);
    AppendArch(side, axle, wheelY, kArchRadius, kSill);

    MeshBuilder body, mirrors, trim, lamps, wheel;
    body.ExtrudeAcrossX(side, kHalfWidth);
    AddGlasshouse(body, trim, {0.80f, 0.82f, -1.50f, 0.55f, 1.18f, 0.62f, -1.00f, -0.20f, 0.07f, 1.0f});
    // Rear wing on two struts over the ducktail.
    body.Box({0, 1.03f, -1.95f}, {1.70f, 0.05f, 0.32f});
    for (const float x : {-0.55f, 0.55f}) body.Box({x, 0.95f, -1.95f}, {0.06f, 0.16f, 0.14f}, {}, false);
    for (const float x : {-1.0f, 1.0f}) mirrors.Box({x * 0.97f, 0.90f, 0.35f}, {0.16f, 0.09f, 0.10f});

    // Lamps and grille sit 1 cm proud of the face they are on.
    lamps.SetColor(kHeadLampColor);
    for (const float s : {-1.0f, 1.0f}) AddOnFace(lamps, {2.25f, 0.36f}, {2.10f, 0.58f}, 0.25f, 0.8f, s * 0.42f, s * 0.80f);
    trim.SetColor(kGrilleColor);
    AddOnFace(trim, {2.15f, kSill}, {2.25f, 0.36f}, 0.15f, 0.85f, -0.62f, 0.62f);
    // The dashboard fills the cabin under the windscreen, up to a little above its base: the
    // cockpit view then sees the dash, the bonnet beyond it and the road, and not the inside of
    // the body shell.
    trim.SetColor(kDashColor);
    trim.Box({0, 0.70f, 0.32f}, {1.64f, 0.32f, 0.48f});
    lamps.SetColor(kTailLampColor);
    for (const float s : {-1.0f, 1.0f}) {
        const float z = -2.215f - 0.01f;
        lamps.Quad({s * 0.40f, 0.56f, z}, {s * 0.84f, 0.56f, z}, {s * 0.84f, 0.67f, z}, {s * 0.40f, 0.67f, z}, -Vec3::Forward());
    }
    AddWheel(wheel, {}, kSportsCarWheelRadius, kSportsCarTyreHalfWidth, 14, 0);
    return {body.Build(), mirrors.Build(), trim.Build(), lamps.Build(), wheel.Build()};
}

}  // namespace

const SportsCarModel& SportsCar() {
    static const SportsCarModel model = Build();
    return model;
}

}  // namespace Kestrel::Content
