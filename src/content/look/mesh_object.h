// A child object that draws one mesh with one material: the way every look part is attached.
#pragma once

#include <memory>
#include <string>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/scene.h"

namespace Kestrel::Content {

// Made at `parent`'s origin with its layer; no collider, so physics never sees it.
Engine::GameObject& AddMeshObject(Engine::Scene& scene, Engine::GameObject& parent, std::string name,
                                  std::shared_ptr<Engine::Mesh> mesh, std::shared_ptr<Engine::Material> material,
                                  bool castShadows = true);

}  // namespace Kestrel::Content
