// A game object: a name, a tag, a physics layer, an active flag, a transform and its components.
// Objects are created and destroyed through the Runtime, which owns them.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"
#include "platform/runtime/transform.h"

namespace Kestrel::Engine {

class Scene;

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

class GameObject : public Object {
public:
    GameObject(Runtime& runtime, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // physics layer index, 0..31

    Runtime& runtime() const { return runtime_; }
    Scene* scene() const { return scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Constructs a component on this object. Its constructor may throw (single-instance rules);
    // then nothing is added.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& c = *owned;
        Attach(std::move(owned));
        return c;
    }

    template <class T> T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth first; inactive objects are skipped unless asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors.
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Named messages to every component of this object with a handler of that name; upward
    // messages go on to each ancestor in turn. A required receiver that is missing is reported
    // as an error of the runtime.
    void SendMessage(std::string_view name, std::any arg = {},
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessageUpwards(std::string_view name, std::any arg = {},
                            SendMessageOptions options = SendMessageOptions::RequireReceiver);

private:
    friend class Runtime;
    friend class Transform;
    void Attach(std::unique_ptr<Component> component);
    int Deliver(std::string_view name, const std::any& arg);
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    Runtime& runtime_;
    Scene* scene_ = nullptr;
    Transform transform_;
    bool activeSelf_ = true;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* Component::GetComponent() const { return gameObject().GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent() const { return gameObject().GetComponentInParent<T>(); }
template <class T> T* Component::GetComponentInChildren() const { return gameObject().GetComponentInChildren<T>(); }

}  // namespace Kestrel::Engine
