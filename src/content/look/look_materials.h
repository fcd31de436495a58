// The materials the road, the cars and the scenery share. One instance each for the whole game, so
// the renderer batches by material and recolouring one (the body paint) reaches every user.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/material.h"

namespace Kestrel::Content {

// A shared material made from an asset record's material (the road's surface, joint and lane
// line records); the same record gives the same instance.
std::shared_ptr<Engine::Material> SharedMaterial(const Engine::Material& record);

std::shared_ptr<Engine::Material> RailConcreteMaterial();   // parapets: light, reads as the road's edge
std::shared_ptr<Engine::Material> StructureMaterial();      // slab undersides, girders, piers
// White, for meshes that carry their colours per vertex (glass, tyres, rims, grilles).
std::shared_ptr<Engine::Material> TrimMaterial();
// Unlit and vertex-coloured: head and tail lamps that stay bright in the shade.
std::shared_ptr<Engine::Material> LampMaterial();
// Body colours of traffic: each car picks one.
const std::vector<std::shared_ptr<Engine::Material>>& TrafficPaintMaterials();

// Vertex colours used on trim meshes.
inline constexpr Engine::Color kGlassColor{0.10f, 0.13f, 0.17f, 1};
inline constexpr Engine::Color kTyreColor{0.06f, 0.06f, 0.06f, 1};
inline constexpr Engine::Color kRimColor{0.72f, 0.73f, 0.75f, 1};
inline constexpr Engine::Color kRimDarkColor{0.25f, 0.25f, 0.27f, 1};
inline constexpr Engine::Color kGrilleColor{0.04f, 0.04f, 0.05f, 1};
inline constexpr Engine::Color kDashColor{0.16f, 0.16f, 0.17f, 1};
inline constexpr Engine::Color kHeadLampColor{1.0f, 0.97f, 0.85f, 1};
inline constexpr Engine::Color kTailLampColor{0.85f, 0.02f, 0.02f, 1};

}  // namespace Kestrel::Content
