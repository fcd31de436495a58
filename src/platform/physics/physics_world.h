// The physics world of one runtime, on Bullet: gravity, named layers and their collision matrix,
// queries, the fixed step and the contact and trigger callbacks.
//
// Per step: Bullet steps once with the runtime's fixed step (no internal sub-steps of its own
// choosing), dynamic bodies write their poses to their transforms, then contacts and triggers are
// reported: begin for a pair that touches now and did not in the previous step, stay for one that
// touched in both. A pair counts as touching while its manifold holds at least one point.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

class Collider;
class Rigidbody;

enum class QueryTriggerInteraction { Ignore, Collide };

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, if any
};

class PhysicsWorld : public RuntimeService {
public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;
    // The world of `runtime`, created on first use.
    static PhysicsWorld& Of(Runtime& runtime);

    Vec3 gravity() const;
    void set_gravity(Vec3 g);  // default (0, -9.81, 0)

    // Collision matrix of layers (0..31); every pair collides by default.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // Queries. A layer mask of -1 selects every layer. Sweeps report what they run into: a box or
    // sphere the sphere already overlaps where it starts is no hit (OverlapSphere finds those).
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, int layerMask = -1,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;
    bool SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                    int layerMask = -1, QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;
    std::vector<Collider*> OverlapSphere(Vec3 center, float radius, int layerMask = -1,
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;
    // Every collider along the ray or sweep (its first hit each), nearest first.
    std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, int layerMask = -1,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;
    std::vector<RaycastHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                          int layerMask = -1,
                                          QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore) const;

    // Puts static colliders that were moved, and bodies whose transforms were set, where their
    // objects are now. Every physics step does this first; call it for queries in between.
    void SyncTransforms();

    // Runs before Bullet steps; wheel colliders use it to apply their forces.
    struct StepListener {
        virtual ~StepListener() = default;
        virtual void BeforeStep(float dt) = 0;
    };
    void AddStepListener(StepListener* l);
    void RemoveStepListener(StepListener* l);
    // Moves on whenever a wheel collider of this world is enabled or disabled: wheels count the
    // wheels that share their body's weight again only then.
    unsigned wheelSetVersion() const { return wheelSetVersion_; }
    void WheelSetChanged() { ++wheelSetVersion_; }

    // RuntimeService
    void PhysicsStep(float dt) override;
    void ObjectDestroyed(GameObject& object) override;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    std::vector<RaycastHit> CastRay(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                                    QueryTriggerInteraction triggers, bool all) const;
    std::vector<RaycastHit> CastSphere(Vec3 origin, float radius, Vec3 direction, float maxDistance, int layerMask,
                                       QueryTriggerInteraction triggers, bool all) const;
    Runtime& runtime_;
    std::unique_ptr<Impl> impl_;
    unsigned wheelSetVersion_ = 0;
};

}  // namespace Kestrel::Engine
