// Distant scenery and skies for the highway's environment variation: three groups of objects
// (city towers, hills, a bay), each on its own ground at the piers' foot, and three sky materials.
// Each group is a ring around its root's origin, clear of the road's near surroundings; whoever
// places them keeps the roots under the player and switches them on and off.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/material.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/scene.h"

namespace Kestrel::Content {

inline constexpr float kSceneryInner = 550.0f;   // m: nothing nearer, where the road's bends run
inline constexpr float kSceneryOuter = 950.0f;   // m: inside the camera's 1000 m far plane
inline constexpr float kSceneryGround = 1000.0f; // m, radius of each group's ground disc

struct SceneryGroups {
    Engine::GameObject* city = nullptr;   // "Scenery City": towers on grey ground
    Engine::GameObject* hills = nullptr;  // "Scenery Hills": green hills on grass
    Engine::GameObject* bay = nullptr;    // "Scenery Bay": water with islands and a far shore
    std::vector<Engine::GameObject*> all() const { return {city, hills, bay}; }
};

// Root objects at the origin, all active, laid out from `seed` (not the shared random stream, so
// that building the look never changes how a seeded drive plays).
SceneryGroups BuildScenery(Engine::Scene& scene, unsigned seed = 1);

// Three skies for a camera's Skybox, ShaderKind::Sky with gradient colours and a cloud deck, no
// sun disc: "SkyClear", "SkyEvening", "SkyOvercast".
const std::vector<std::shared_ptr<Engine::Material>>& SkyMaterials();

}  // namespace Kestrel::Content
