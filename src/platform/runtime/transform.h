// Position, rotation and scale of a game object, relative to its parent. World values are derived
// on demand and cached; a change to a local pose drops the cache of the transform and of all its
// descendants (a valid cache implies valid caches all the way up, so the walk stops early).
#pragma once

#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }
    const std::shared_ptr<Lifetime>& lifetime() const;

    // Local pose, relative to the parent.
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void set_localPosition(Vec3 p) { localPosition_ = p; Invalidate(); }
    void set_localRotation(Quat r) { localRotation_ = r.Normalized(); Invalidate(); }
    void set_localScale(Vec3 s) { localScale_ = s; Invalidate(); }

    // World pose.
    Vec3 position() const { return World().position; }
    Quat rotation() const { return World().rotation; }
    Vec3 lossyScale() const { return World().scale; }
    void set_position(Vec3 p);
    void set_rotation(Quat r);
    void SetPositionAndRotation(Vec3 p, Quat r) { set_position(p); set_rotation(r); }
    Vec3 eulerAngles() const { return EulerAngles(rotation()); }

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 up() const { return rotation() * Vec3::Up(); }
    Vec3 right() const { return rotation() * Vec3::Right(); }

    // Points carry position, rotation and scale; directions only rotation.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Inverse(rotation()) * world; }
    void Translate(Vec3 worldOffset) { set_position(position() + worldOffset); }
    void Rotate(Quat localTurn) { set_localRotation(localRotation_ * localTurn); }

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    Transform* root();
    // Re-parents; with worldPositionStays the world pose is kept, otherwise the local pose.
    // A null parent makes the object a root of its scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    bool IsChildOf(const Transform& ancestor) const;
    Transform* Find(std::string_view childName) const;  // direct children only

private:
    friend class Runtime;
    struct WorldPose {
        Vec3 position;
        Quat rotation;
        Vec3 scale = Vec3::One();
        bool valid = false;
    };
    const WorldPose& World() const {
        if (!world_.valid) UpdateWorld();
        return world_;
    }
    void UpdateWorld() const;
    void Invalidate();

    GameObject& owner_;
    mutable WorldPose world_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace Kestrel::Engine
