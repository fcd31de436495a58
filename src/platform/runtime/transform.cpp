/*
 * Keeps each local pose as the source and the world pose as a cache, computed through the parent
 * chain and dropped for the subtree on a change. World-space setters convert into the parent's
 * space, store the local value and invalidate; reparenting relinks first, then uses those setters
 * to hold the pose.
 */
#include "platform/runtime/transform.h"

#include <algorithm>

#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

const std::shared_ptr<Lifetime>& Transform::lifetime() const { return owner_.lifetime(); }

// Under an unrotated parent at x = 10 with scale 2, local x = 1 gives world x = 12. The parent's
// pose is obtained first, so a valid child implies valid ancestors, which lets Invalidate stop
// early.
void Transform::UpdateWorld() const {
    if (parent_) {
        const WorldPose& p = parent_->World();
        world_.position = p.position + p.rotation * Scale(p.scale, localPosition_);
        world_.rotation = p.rotation * localRotation_;
        world_.scale = Scale(p.scale, localScale_);
    } else {
        world_.position = localPosition_;
        world_.rotation = localRotation_;
        world_.scale = localScale_;
    }
    world_.valid = true;
}

void Transform::Invalidate() {
    if (!world_.valid) return;  // then none below is valid either
    world_.valid = false;
    for (Transform* c : children_) c->Invalidate();
}

void Transform::set_position(Vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Invalidate();
}
void Transform::set_rotation(Quat r) {
    r = r.Normalized();
    localRotation_ = parent_ ? (Inverse(parent_->rotation()) * r).Normalized() : r;
    Invalidate();
}

Vec3 Transform::TransformPoint(Vec3 local) const { return position() + rotation() * Scale(lossyScale(), local); }

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 l = Inverse(rotation()) * (world - position());
    // A zero scale on an axis cannot be inverted, so that coordinate becomes 0 instead of being
    // divided by zero.
    return {s.x != 0 ? l.x / s.x : 0, s.y != 0 ? l.y / s.y : 0, s.z != 0 ? l.z / s.z : 0};
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// True for the transform itself too, so SetParent also rejects making a transform its own parent.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_)
        if (c->gameObject().name == childName) return c;
    return nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this)) throw std::invalid_argument("SetParent would make a transform its own ancestor");
    // Read before relinking, while the old parent still defines them; world scale is not
    // preserved.
    Vec3 p = position();
    Quat r = rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    world_.valid = true;  // so that the walk below reaches every descendant
    Invalidate();
    if (worldPositionStays) {
        set_position(p);
        set_rotation(r);
    }
    Runtime& rt = owner_.runtime();
    rt.MoveToScene(owner_, parent_ ? parent_->gameObject().scene() : owner_.scene());
    rt.OnActiveChanged(owner_);
}

}  // namespace Kestrel::Engine
