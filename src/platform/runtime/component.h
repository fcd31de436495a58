// A component is a piece of behaviour on a game object. The runtime calls its hooks at fixed points
// of the frame (see runtime.h for the order); every hook is optional.
#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/sequence.h"

namespace Kestrel::Engine {

class GameObject;
class Transform;
class Runtime;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy, and created.
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent() const;
    template <class T> T* GetComponentInChildren() const;

    // Starts a timed sequence owned by this component: it runs at once up to its first wait, and is
    // stopped when this component is destroyed or its object deactivated.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

    // Named messages: a handler registered under `name` receives SendMessage(name, ...) sent to
    // this object (and, for upward messages, from its descendants).
    using MessageHandler = std::function<void(const std::any&)>;
    const std::vector<std::pair<std::string, MessageHandler>>& messageHandlers() const { return handlers_; }

protected:
    // For components without OnPhysicsStep, OnFrame and OnAfterFrame (colliders, bodies: most of
    // a road piece): the per-step and per-frame passes then skip them.
    void SkipUpdateHooks() { skipUpdates_ = true; }
    // For a kind that a service visits every frame (cameras, lights, renderers): the runtime lists
    // the enabled components of kind `Kind` (Runtime::Enabled<Kind>), so that the service never
    // scans every component. Called by the kind's constructor; subclasses stay in its list.
    template <class Kind> void ListWhileEnabled() { listKind_ = &typeid(Kind); }

    // Lifecycle hooks, in the order a component meets them.
    virtual void OnCreate() {}           // once, when first active (after its scene or template is built)
    virtual void OnEnable() {}           // each time it becomes active and enabled
    virtual void OnStart() {}            // once, before its first frame or physics step
    // The defaults of the three per-frame hooks note that they ran: a kind that does not override
    // one is then left out of its pass (most components on the road override none of them).
    virtual void OnPhysicsStep() { lacksHooks_ |= kPhysicsStepHook; }  // every fixed step, before the physics world steps
    virtual void OnFrame() { lacksHooks_ |= kFrameHook; }              // every frame
    virtual void OnAfterFrame() { lacksHooks_ |= kAfterFrameHook; }    // every frame, after all OnFrame hooks (cameras)
    virtual void OnDisable() {}          // each time it stops being active and enabled
    virtual void OnDestroy() {}          // once, when destroyed (if it was ever created)
    // Likewise for contacts: the physics world tells only the components that may listen.
    virtual void OnContactBegin(const Collision&) { lacksHooks_ |= kContactBeginHook; }
    virtual void OnContactStay(const Collision&) { lacksHooks_ |= kContactStayHook; }
    virtual void OnTriggerBegin(Collider&) { lacksHooks_ |= kTriggerBeginHook; }
    virtual void OnTriggerStay(Collider&) { lacksHooks_ |= kTriggerStayHook; }
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Registers a message handler taking no argument, or one argument of type Arg.
    template <class Self>
    void HandleMessage(std::string name, void (Self::*handler)()) {
        Self* self = static_cast<Self*>(this);
        handlers_.emplace_back(std::move(name), [self, handler](const std::any&) { (self->*handler)(); });
    }
    template <class Self, class Arg>
    void HandleMessage(std::string name, void (Self::*handler)(Arg)) {
        Self* self = static_cast<Self*>(this);
        using Plain = std::remove_cvref_t<Arg>;
        handlers_.emplace_back(std::move(name), [self, handler](const std::any& a) {
            (self->*handler)(std::any_cast<Plain>(a));
        });
    }

private:
    friend class Runtime;
    friend class PhysicsWorld;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool skipUpdates_ = false;
    static constexpr std::uint8_t kPhysicsStepHook = 1, kFrameHook = 2, kAfterFrameHook = 4;
    static constexpr std::uint8_t kContactBeginHook = 8, kContactStayHook = 16, kTriggerBeginHook = 32,
                                  kTriggerStayHook = 64;
    std::uint8_t lacksHooks_ = 0;  // the hooks whose default ran
    const std::type_info* listKind_ = nullptr;  // see ListWhileEnabled
    // The runtime's bookkeeping: creation order, and the places in its lists.
    std::uint64_t order_ = 0;
    std::size_t slot_ = kNoSlot, liveSlot_ = kNoSlot;
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);
    std::vector<std::pair<std::string, MessageHandler>> handlers_;
};

}  // namespace Kestrel::Engine
