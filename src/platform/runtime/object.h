// Every game object and component shares one notion of life: alive from creation until the end of
// the frame in which it was destroyed. `Ref<T>` is the reference the game keeps to another object;
// it answers "still alive?" and refuses to be followed once the object is gone, which is what the
// single-instance rules and the scene-set references between components rely on.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace Kestrel::Engine {

class Runtime;

struct Lifetime {
    bool alive = true;
};

class Object {
public:
    Object() : lifetime_(std::make_shared<Lifetime>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { lifetime_->alive = false; }

    // False once the object has been destroyed (at the end of the frame it was destroyed in).
    bool IsAlive() const { return lifetime_->alive; }
    // True from the moment Destroy() was asked for until the object is gone.
    bool IsDestroying() const { return destroying_; }
    const std::shared_ptr<Lifetime>& lifetime() const { return lifetime_; }

private:
    friend class Runtime;
    std::shared_ptr<Lifetime> lifetime_;
    bool destroying_ = false;
};

class DeadReferenceError : public std::logic_error {
public:
    DeadReferenceError() : std::logic_error("followed a reference to an object that was destroyed or never set") {}
};

// A reference to a game object or component that knows whether its target still exists.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target), life_(target ? target->lifetime() : nullptr) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The target, or nullptr when it is unset or gone.
    T* get() const { return life_ && life_->alive ? target_ : nullptr; }
    bool IsAlive() const { return get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T& Checked() const {
        T* p = get();
        if (!p) throw DeadReferenceError();
        return *p;
    }
    T* target_ = nullptr;
    std::shared_ptr<Lifetime> life_;
};

}  // namespace Kestrel::Engine
