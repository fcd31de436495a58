/*
 * Shapes a traffic vehicle's paint, trim and lamp meshes to two outline boxes. BuildTrafficModel
 * picks a routine by style and hands it three empty builders, which the routine fills and which
 * become meshes at the end. Both routines draw a side profile from the box edges, cut the wheel
 * arches into it before extruding it across x, and reuse the same profile points to place grille,
 * glass and lamps. A builder's colour holds until the next SetColor, so the order of the trim and
 * lamp calls matters.
 */
#include "content/look/traffic_models.h"

#include <vector>

#include "content/look/car_parts.h"
#include "content/look/look_materials.h"
#include "content/look/mesh_builder.h"

namespace Kestrel::Content {

using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr float kSill = 0.28f;                            // m: the body floats over its wheels
constexpr Engine::Color kChassisColor{0.12f, 0.12f, 0.13f, 1};
constexpr Engine::Color kCargoColor{0.86f, 0.87f, 0.88f, 1};  // box bodies: white, whatever the cab

// How a car-like kind is drawn within its boxes.
struct CarShape {
    float wheelRadius;  // m
    float axleInset;    // m from each end of the lower box to its axle
    float noseRun;      // m the bonnet's front slope takes back from the nose
    float frontRun;     // m the windscreen leans back over the upper box
    float rearRun;      // m the rear window leans forward
    float tumble;       // m each side the roof is narrower than the glasshouse base
    float sideGlass;    // share of the side, from the front, that is window
};

// The glasshouse stands on the lower box's top; the upper box gives only its roof height, width
// and length, so a gap between the boxes is not drawn. The lower box's top must be above 0.58 m,
// or the nose point, 0.3 m below it, falls to the sill.
void Car(const CarShape& k, OutlineBox lower, OutlineBox upper, MeshBuilder& paint, MeshBuilder& trim,
         MeshBuilder& lamps) {
    const float zf = lower.center.z + lower.size.z / 2, zr = lower.center.z - lower.size.z / 2;
    const float half = lower.size.x / 2, top = lower.center.y + lower.size.y / 2;
    const float r = k.wheelRadius, front = zf - k.axleInset, rear = zr + k.axleInset;
    const Vec2 nose0{zf, top - 0.3f}, nose1{zf - k.noseRun, top}, tail0{zr + 0.15f, top}, tail1{zr, top - 0.2f};
    std::vector<Vec2> side{{zf, kSill}, nose0, nose1, tail0, tail1, {zr, kSill}};
    // The profile has just reached the rear sill and continues forward, so the rear arch comes
    // first; in the other order the outline would double back on itself. A hatchback's 0.30 m
    // wheel gets a 0.36 m arch.
    AppendArch(side, rear, r, r + 0.06f, kSill, 4);
    AppendArch(side, front, r, r + 0.06f, kSill, 4);
    paint.ExtrudeAcrossX(side, half);

    const float uf = upper.center.z + upper.size.z / 2, ur = upper.center.z - upper.size.z / 2;
    const float uh = upper.size.x / 2, roof = upper.center.y + upper.size.y / 2;
    // The roof is shorter than the upper box by both runs: a saloon loses 0.75 + 0.55 = 1.30 m, so
    // its box must be longer than that or the roof's ends would cross.
    AddGlasshouse(paint, trim, {top, uh, ur, uf, roof, uh - k.tumble, ur + k.rearRun, uf - k.frontRun, 0.08f, k.sideGlass});

    trim.SetColor(kGrilleColor);
    AddOnFace(trim, {zf, kSill}, nose0, 0.35f, 0.9f, -(half - 0.5f), half - 0.5f);
    lamps.SetColor(kHeadLampColor);
    for (const float s : {-1.0f, 1.0f}) AddOnFace(lamps, nose0, nose1, 0.1f, 0.7f, s * (half - 0.45f), s * (half - 0.1f));
    lamps.SetColor(kTailLampColor);
    // Measured downward from tail1: with the top at 0.9 m the face drops from 0.7 to 0.28 m, so
    // the lamps run from about 0.68 to 0.53 m.
    for (const float s : {-1.0f, 1.0f}) AddOnFace(lamps, tail1, {zr, kSill}, 0.05f, 0.4f, s * (half - 0.4f), s * (half - 0.08f));
    // A centre at height r puts the tyres on the ground. Set 0.12 m in with a half width of 0.11
    // m, they stay 1 cm inside the body side.
    for (const float z : {front, rear})
        for (const int s : {-1, 1}) AddWheel(trim, {s * (half - 0.12f), r, z}, r, 0.11f, 8, s);
}

// A cab over the front axle, a chassis, a box body (the upper box) and three axles.
void Lorry(OutlineBox lower, OutlineBox upper, MeshBuilder& paint, MeshBuilder& trim, MeshBuilder& lamps) {
    const float zf = lower.center.z + lower.size.z / 2, zr = lower.center.z - lower.size.z / 2;
    const float half = lower.size.x / 2, r = 0.5f;
    const float boxFront = upper.center.z + upper.size.z / 2, boxRear = upper.center.z - upper.size.z / 2;
    const float cabRear = boxFront + 0.1f, cabTop = upper.center.y + upper.size.y / 2 - 0.4f, cabBottom = 0.55f;
    // The arch reaches about 0.58 m either side of this axle, so the cab must be over 1.43 m long:
    // the cargo box has to start at least 1.53 m behind the nose, counting the 0.1 m gap.
    const float frontAxle = zf - 0.85f;
    const Vec2 face0{zf, cabBottom}, face1{zf, cabTop - 0.8f}, screenTop{zf - 0.2f, cabTop};
    std::vector<Vec2> cab{face0, face1, screenTop, {cabRear, cabTop}, {cabRear, cabBottom}};
    AppendArch(cab, frontAxle, r, r + 0.08f, cabBottom, 4);
    paint.ExtrudeAcrossX(cab, half - 0.05f);

    trim.SetColor(kGlassColor);
    AddOnFace(trim, face1, screenTop, 0.1f, 0.9f, -(half - 0.2f), half - 0.2f);
    for (const int s : {-1, 1}) {
        // The cab is extruded to half - 0.05, so the side windows sit 1 cm outside it; change both
        // 0.05s together.
        const float x = s * (half - 0.05f + 0.01f);
        trim.Quad({x, cabTop - 0.85f, zf - 0.9f}, {x, cabTop - 0.85f, zf - 0.3f}, {x, cabTop - 0.15f, zf - 0.3f},
                  {x, cabTop - 0.15f, zf - 0.9f}, {static_cast<float>(s), 0, 0});
    }
    trim.SetColor(kGrilleColor);
    AddOnFace(trim, face0, face1, 0.22f, 0.45f, -(half - 0.7f), half - 0.7f);
    trim.SetColor(kChassisColor);
    const float chassisTop = upper.center.y - upper.size.y / 2, chassisBottom = 0.85f;
    // Runs from 0.3 m ahead of the cargo box's rear to the cab's back: with the box from z -4 to
    // 2, that is -3.7 to 2.1, centre -0.8 and length 5.8. The box's underside must be above 0.85 m
    // for the height to be positive.
    trim.Box({0, (chassisTop + chassisBottom) / 2, (boxRear + 0.3f + cabRear) / 2},
             {upper.size.x - 0.2f, chassisTop - chassisBottom, cabRear - boxRear - 0.3f});
    trim.SetColor(kCargoColor);
    trim.Box(upper.center, upper.size);

    lamps.SetColor(kHeadLampColor);
    for (const float s : {-1.0f, 1.0f}) AddOnFace(lamps, face0, face1, 0.1f, 0.2f, s * (half - 0.45f), s * (half - 0.12f));
    lamps.SetColor(kTailLampColor);
    for (const float s : {-1.0f, 1.0f}) {
        const float z = boxRear - 0.01f, y = chassisTop + 0.1f;
        lamps.Quad({s * (half - 0.45f), y, z}, {s * (half - 0.1f), y, z}, {s * (half - 0.1f), y + 0.2f, z},
                   {s * (half - 0.45f), y + 0.2f, z}, -Vec3::Forward());
    }
    // The rear axles are 1.05 m apart, which leaves 5 cm between tyres 1 m across.
    for (const float z : {frontAxle, zr + 2.0f, zr + 0.95f})
        for (const int s : {-1, 1}) AddWheel(trim, {s * (half - 0.2f), r, z}, r, 0.16f, 10, s);
}

}  // namespace

// Each call builds new meshes and keeps none, so the caller holds on to the result for copies to
// share.
TrafficModel BuildTrafficModel(TrafficStyle style, OutlineBox lower, OutlineBox upper) {
    MeshBuilder paint, trim, lamps;
    switch (style) {
        // The numbers fill CarShape in field order, so a new field in the middle shifts them all.
        case TrafficStyle::Hatchback: Car({0.30f, 0.75f, 0.35f, 0.75f, 0.15f, 0.10f, 1.0f}, lower, upper, paint, trim, lamps); break;
        case TrafficStyle::Saloon: Car({0.31f, 0.85f, 0.45f, 0.75f, 0.55f, 0.10f, 1.0f}, lower, upper, paint, trim, lamps); break;
        case TrafficStyle::Van: Car({0.33f, 0.75f, 0.20f, 0.45f, 0.05f, 0.04f, 0.3f}, lower, upper, paint, trim, lamps); break;
        case TrafficStyle::Lorry: Lorry(lower, upper, paint, trim, lamps); break;
    }
    return {paint.Build(), trim.Build(), lamps.Build()};
}

}  // namespace Kestrel::Content
