/*
 * Creates a child object and gives it the two components that draw a mesh, taking over the
 * pointers passed in.
 */
#include "content/look/mesh_object.h"

#include "platform/render/mesh_renderer.h"

namespace Kestrel::Content {

Engine::GameObject& AddMeshObject(Engine::Scene& scene, Engine::GameObject& parent, std::string name,
                                  std::shared_ptr<Engine::Mesh> mesh, std::shared_ptr<Engine::Material> material,
                                  bool castShadows) {
    Engine::GameObject& o = scene.CreateObject(std::move(name));
    // Copied once, so the parent's layer must be set before this call.
    o.layer = parent.layer;
    // Attached without keeping a world position, so the child sits at the parent's origin.
    o.transform().SetParent(&parent.transform(), false);
    o.AddComponent<Engine::MeshFilter>().mesh = std::move(mesh);
    auto& renderer = o.AddComponent<Engine::MeshRenderer>();
    renderer.material = std::move(material);
    renderer.castShadows = castShadows;
    return o;
}

}  // namespace Kestrel::Content
