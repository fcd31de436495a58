/*
 * Both calls go through the runtime, which keeps the objects; a root is an object of this scene
 * whose transform has no parent.
 */
#include "platform/runtime/scene.h"

#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

GameObject& Scene::CreateObject(std::string name) { return runtime_.CreateObject(std::move(name), this); }

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> roots;
    for (GameObject* o : runtime_.objectsIn(*this))
        if (!o->transform().parent()) roots.push_back(o);
    return roots;
}

}  // namespace Kestrel::Engine
