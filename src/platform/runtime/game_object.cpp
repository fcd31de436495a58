/*
 * Attaches components, works out whether an object is active and delivers named messages. Active
 * state is found by walking up the parents at each query, while a change to the object's own flag
 * is passed to the runtime. Both send methods test that state once, then add up the receivers
 * Deliver counts.
 */
#include "platform/runtime/game_object.h"

#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

GameObject::GameObject(Runtime& runtime, std::string name_)
    : name(std::move(name_)), runtime_(runtime), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    runtime_.OnActiveChanged(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // Set before Register, because the component reaches its runtime and transform through this
    // pointer.
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    runtime_.Register(c);
}

int GameObject::Deliver(std::string_view name_, const std::any& arg) {
    int receivers = 0;
    // Index loop: a handler may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // A handler that adds components may reallocate the vector, but the component itself stays
        // put, so this pointer holds.
        Component* c = components_[i].get();
        if (c->IsDestroying()) continue;
        for (auto& [handlerName, handler] : c->messageHandlers()) {
            if (handlerName != name_) continue;
            // Counted before the call: a receiver that rejects the argument's type gets that error
            // reported, not a missing receiver as well.
            ++receivers;
            try {
                handler(arg);
            } catch (const std::bad_any_cast&) {
                runtime_.ReportError("message " + std::string(name_) + " sent with an argument its receiver does not take");
            }
        }
    }
    return receivers;
}

void GameObject::SendMessage(std::string_view name_, std::any arg, SendMessageOptions options) {
    // An inactive object counts as zero receivers, so RequireReceiver reports an error for it too.
    int receivers = activeInHierarchy() ? Deliver(name_, arg) : 0;
    if (receivers == 0 && options == SendMessageOptions::RequireReceiver)
        runtime_.ReportError("SendMessage " + std::string(name_) + " has no receiver");
}

void GameObject::SendMessageUpwards(std::string_view name_, std::any arg, SendMessageOptions options) {
    int receivers = 0;
    if (activeInHierarchy())
        for (Transform* t = &transform_; t; t = t->parent()) receivers += t->gameObject().Deliver(name_, arg);
    if (receivers == 0 && options == SendMessageOptions::RequireReceiver)
        runtime_.ReportError("SendMessageUpwards " + std::string(name_) + " has no receiver");
}

}  // namespace Kestrel::Engine
