// What the physics world keeps behind the public headers: the Bullet objects of colliders and
// bodies, and the world itself. Only the physics library's own sources include this.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/box_compound_collision.h"
#include "platform/physics/box_mesh_collision.h"
#include "platform/physics/box_triangle_collision.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/continuous_dynamics_world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace Kestrel::Engine {


// What a Bullet collision object stands for (its user pointer).
struct CollisionOwner {
    Rigidbody* body = nullptr;        // the body it moves with: a body's own shape, or a trigger on it
    Collider* collider = nullptr;     // the one collider of an object made of a single collider
    std::vector<Collider*> children;  // a body's solid colliders, by compound child index
    bool trigger = false;
    bool dynamic = false;             // a body moved by the simulation (not kinematic)
    bool compound = false;            // child indices of contacts and queries name `children`

    // The collider behind a child index reported by Bullet (out of range: the first one).
    Collider* ColliderAt(int index) const {
        if (collider) return collider;
        if (children.empty()) return nullptr;
        return compound && index >= 0 && index < static_cast<int>(children.size()) ? children[index] : children[0];
    }
};

struct Collider::ShapeData {
    std::unique_ptr<btCollisionShape> shape;                // null: nothing to collide with
    std::unique_ptr<btTriangleIndexVertexArray> triangles;  // a triangle mesh refers to `mesh`
    std::shared_ptr<const MeshCollider::Mesh> mesh;         // kept alive while Bullet refers to it
    std::unique_ptr<btTriangleInfoMap> edges;               // a triangle mesh's shared edges (see AddOwnObject)
    bool concave = false;     // static triangle mesh: never part of a moving body
    float volume = 0;         // m³; shares the body's mass among its colliders
    Vec3 builtScale{0, 0, 0}; // the object's scale the shape was built at

    // Registration while enabled.
    PhysicsWorld* world = nullptr;
    Rigidbody* body = nullptr;  // the body this collider is part of, or null

    // Static geometry and triggers are collision objects of their own.
    std::unique_ptr<btCollisionObject> object;
    CollisionOwner owner;
    bool inWorld = false;
    Vec3 placedPosition;  // world pose and layer the object was last placed with
    Quat placedRotation;
    int placedLayer = -1;
    std::size_t wokenSlot = static_cast<std::size_t>(-1);  // place in PhysicsWorld::Impl::wokenTriggers
    bool countedTrigger = false;  // counted among the world's own triggers (else solids) while in it
};

struct Rigidbody::BodyData {
    BodyData();

    btEmptyShape emptyShape;  // a body without colliders is a point mass
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    CollisionOwner owner;
    std::vector<Collider*> colliders;  // registered colliders moving with this body (triggers too)
    std::vector<int> childLayers;      // layers of `owner.children` when the shape was built

    // Properties. Defaults are those game code expects of a fresh body: 1 kg, no linear drag,
    // a little angular drag (0.05 /s) so a spinning body comes to rest, 7 rad/s spin limit.
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool kinematic = false;
    std::uint32_t excludeLayers = 0;
    CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
    float maxAngularVelocity = 7;
    float sleepThreshold = 0.005f;  // J/kg; about 0.1 m/s of residual speed

    // Mass frame: Bullet's body origin is the centre of mass, its axes the principal axes, while
    // the object's transform stays at the pivot. `massFrame` maps body frame to object frame.
    bool explicitCenter = false, explicitInertia = false, explicitRotation = false;
    Vec3 center;              // centre of mass in use, object-local
    Vec3 inertia{1, 1, 1};    // principal moments in use, kg·m²
    Quat inertiaRotation;     // principal axes in use, object-local
    btTransform massFrame = btTransform::getIdentity();
    float minHalfExtent = 0.5f;  // m; sets the motion per step above which continuous bodies sweep

    PhysicsWorld* world = nullptr;
    bool inWorld = false;
    bool shapeDirty = true;
    Vec3 knownPosition;  // the object's pose the body was last placed at or wrote back
    Quat knownRotation;
    bool hasMovePosition = false, hasMoveRotation = false;
    bool movedKinematically = false;  // kinematic and moved with MovePosition/MoveRotation: has a velocity
    Vec3 movePosition;
    Quat moveRotation;
    btVector3 preStepLinear{0, 0, 0}, preStepAngular{0, 0, 0};  // velocities before the last step
    btVector3 preStepCenter{0, 0, 0};
    float dampingStep = -1;  // the step the Bullet damping was converted for
};

// Collision filter of the world's pair cache: layer bits in the group, their matrix rows in the
// mask, and the kinds of objects that ever need to touch.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct PhysicsWorld::Impl {
    // Bullet fills its pools of contact manifolds and pair algorithms when the world is made (4096
    // of each by default, 3.6 MB written at once); a full road keeps under a hundred manifolds (76 at
    // most in a 10 km drive), and a pool that runs out hands out ordinary allocations.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }

    Impl(PhysicsWorld& self, Runtime& runtime);
    ~Impl();

    PhysicsWorld& self;
    Runtime& runtime;
    btDefaultCollisionConfiguration configuration{PoolSizes()};
    btCollisionDispatcher dispatcher{&configuration};
    BoxTriangleCollision::CreateFunc boxTriangle;  // box-on-mesh contacts, registered with the dispatcher
    BoxMeshCollision::CreateFunc boxMesh;
    BoxCompoundCollision::CreateFunc boxCompound, compoundBox;  // the box first, the compound first
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    PairFilter filter;
    std::unique_ptr<ContinuousDynamicsWorld> world;

    std::uint32_t matrix[32];  // bit b of matrix[a]: layers a and b collide
    bool filtersDirty = false;
    std::vector<Collider*> colliders;  // colliders with an object of their own, in the world or not
    std::vector<Rigidbody*> bodies;    // enabled bodies
    std::vector<StepListener*> listeners;
    float stepTime = 0.02f;

    // Colliders with an object of their own in the world, per layer, solid and trigger. A query
    // whose layers hold none of them can only meet bodies: a pass over those on its layers is far
    // cheaper than a walk through a broadphase that also holds every lane's and checkpoint's trigger.
    int ownSolids[32] = {}, ownTriggers[32] = {};
    std::uint64_t bodiesVersion = 0;  // moves on whenever a body enters or leaves Bullet's world
    struct QueryBodies {
        std::uint32_t mask;
        std::uint64_t version;
        std::vector<btCollisionObject*> objects;  // bodies in the world with a shape, on the mask's layers
    };
    mutable std::vector<QueryBodies> queryBodies;
    // The only objects that can answer a query on `mask`, or null when Bullet's broadphase must be asked.
    const std::vector<btCollisionObject*>* BodiesOnly(std::uint32_t mask, bool triggers) const;
    void CountOwnObject(const Collider::ShapeData& s, int change);

    struct PairKey {
        const Collider* a;
        const Collider* b;
        bool operator==(const PairKey&) const = default;
    };
    struct PairHash {
        std::size_t operator()(const PairKey& k) const {
            auto x = reinterpret_cast<std::uintptr_t>(k.a), y = reinterpret_cast<std::uintptr_t>(k.b);
            return std::hash<std::uintptr_t>()(x * 31 + y);
        }
    };
    std::unordered_map<PairKey, std::uint64_t, PairHash> touching;  // pair -> step last seen
    std::unordered_map<PairKey, std::size_t, PairHash> pairIndex;   // the step's events by pair, kept for its buckets
    std::uint64_t step = 0;
    bool dispatching = false;

    Rigidbody* FindBody(const Collider& c) const;
    // Calls a component's contact or trigger hook (the world is their one caller).
    static void CallContactHook(Component& c, bool trigger, bool begin, Collider& other, const Collision& collision);
    // Whether a component on `object` may have the hook: none of them has run its default yet.
    static bool MayHear(const GameObject& object, bool trigger, bool begin);
    static bool MayHear(const Component& c, bool trigger, bool begin);
    std::uint32_t MaskFor(std::uint32_t layerBits) const;
    static std::uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 1u; }

    // Registration (called from the components' enable and disable).
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b, bool rehomeColliders);
    void RebuildBody(Rigidbody& b);
    // Bodies whose compound waits to be rebuilt (before the next step or query).
    void MarkShapeDirty(Rigidbody& b);
    void RebuildDirtyBodies();
    std::vector<Rigidbody*> dirtyBodies;
    // Triggers riding a kinematic body sleep while it stands still (most of them: lane triggers,
    // checkpoints), so that Bullet does not refresh their bounds every step; one that moves or
    // joins the world is awake for the next step, so that its pairs are tested again.
    std::vector<Collider::ShapeData*> wokenTriggers;
    void WakeForOneStep(Collider::ShapeData& s);
    void ForgetWoken(Collider::ShapeData& s);
    void SleepWokenTriggers();
    void PlaceOwnObject(Collider& c, bool force);
    void AddOwnObject(Collider& c);
    void RemoveOwnObject(Collider& c);
    void AddBodyObject(Rigidbody& b);
    void RemoveBodyObject(Rigidbody& b);
    void ForgetPairs(const Collider* c);
    void RefreshFilters();

    // Per step.
    void Sync(float dt);
    void WriteBack();
    void ReportContacts();
};

// Bullet body of a rigid body, its world pose for an object pose, and back.
btTransform BodyPoseFor(const Rigidbody::BodyData& d, Vec3 position, Quat rotation);
void ObjectPoseOf(const Rigidbody::BodyData& d, Vec3& position, Quat& rotation);

}  // namespace Kestrel::Engine
