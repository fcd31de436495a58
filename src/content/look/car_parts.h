// Shapes the car models share: a body side with wheel arches, a glasshouse, wheels.
#pragma once

#include <vector>

#include "content/look/mesh_builder.h"

namespace Kestrel::Content {

// Appends to `profile` (side view: x is z along the car, y up) a wheel arch cut up from the sill
// line `sillY`, from the rear (centreZ - radius) to the front, `steps` facets over the top.
void AppendArch(std::vector<Engine::Vec2>& profile, float centreZ, float centreY, float radius, float sillY,
                int steps = 5);

// A glasshouse on a body top at `baseY`: a frustum from the base rectangle (half width `baseHalf`,
// z from `rearZ` to `frontZ`) to the roof (half width `roofHalf`, z from `roofRearZ` to
// `roofFrontZ`, height `roofY`). The roof and pillars go to `paint`; the windscreen, rear window
// and side windows (inset by `pillar`, the front `sideGlass` share of the side) to `trim` as glass.
struct Glasshouse {
    float baseY, baseHalf, rearZ, frontZ;
    float roofY, roofHalf, roofRearZ, roofFrontZ;
    float pillar = 0.08f;     // m of paint around each window
    float sideGlass = 1.0f;   // share of the side, from the front, that is window
};
void AddGlasshouse(MeshBuilder& paint, MeshBuilder& trim, const Glasshouse& g);

// A flat patch (lamp, grille, window) 1 cm proud of the side-profile edge p0 -> p1 (z, y), from
// t0 to t1 along it and from x0 to x1 across; the edge is taken in the order of a profile listed
// front, top, rear, bottom, which puts its outside at (dy, -dz).
void AddOnFace(MeshBuilder& b, Engine::Vec2 p0, Engine::Vec2 p1, float t0, float t1, float x0, float x1);

// A wheel about the x axis centred on `center`: a tyre with a spoked rim on the side `outward`
// (+1 or -1 along x; 0: rims on both sides, for a wheel mesh shared by left and right).
void AddWheel(MeshBuilder& trim, Engine::Vec3 center, float radius, float halfWidth, int sides, int outward);

}  // namespace Kestrel::Content
