#include "platform/physics/physics_world.h"

#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/continuous_dynamics_world.h"
#include "platform/physics/physics_internal.h"
#include "platform/runtime/game_object.h"

namespace Kestrel::Engine {

// ---------------------------------------------------------------- filter

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
    auto* oa = static_cast<const CollisionOwner*>(static_cast<btCollisionObject*>(a->m_clientObject)->getUserPointer());
    auto* ob = static_cast<const CollisionOwner*>(static_cast<btCollisionObject*>(b->m_clientObject)->getUserPointer());
    if (!oa || !ob) return false;
    if (oa->body && oa->body == ob->body) return false;  // a body and its own triggers
    // Triggers report what moves through them; solid pairs need something the solver can move.
    if (oa->trigger || ob->trigger) return oa->body || ob->body;
    return oa->dynamic || ob->dynamic;
}

// ---------------------------------------------------------------- mesh edges

namespace {

// A contact already along the triangle's face normal (a box lying on it) has nothing to adjust.
bool AlongFaceNormal(const btManifoldPoint& cp, const btCollisionObjectWrapper* triangle) {
    auto* t = static_cast<const btTriangleShape*>(triangle->getCollisionShape());
    btVector3 n = (t->m_vertices1[1] - t->m_vertices1[0]).cross(t->m_vertices1[2] - t->m_vertices1[0]);
    btScalar len2 = n.length2();
    if (len2 <= 0) return false;
    btScalar along = (triangle->getWorldTransform().getBasis() * n).dot(cp.m_normalWorldOnB);
    return along * along > len2 * (1 - 1e-6f);
}

// New contacts with a triangle of a mesh take the triangle's face normal near an edge it shares
// with a neighbour, instead of the edge's, so that bodies slide over the seams between triangles.
bool AdjustMeshEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                     const btCollisionObjectWrapper* w1, int part1, int index1) {
    const bool first = w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
    const bool second = w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
    if ((second && AlongFaceNormal(cp, w1)) || (first && !second && AlongFaceNormal(cp, w0))) return false;
    if (second) {
        btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
    } else if (first) {
        // Bullet's utility expects the mesh on the side the normal points away from.
        cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
        btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
        cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- world

constexpr int kSolverIterations = 7;

PhysicsWorld::Impl::Impl(PhysicsWorld& s, Runtime& r) : self(s), runtime(r) {
    world = std::make_unique<ContinuousDynamicsWorld>(&dispatcher, &broadphase, &solver, &configuration);
    world->setGravity(btVector3(0, -9.81f, 0));
    // Six solver passes, as game engines default to: with warm starting, resting and sliding
    // contacts converge in fewer, and the solver is the largest cost of a step full of traffic.
    world->getSolverInfo().m_numIterations = kSolverIterations;
    // Static geometry's bounds are refreshed when it moves (PlaceOwnObject), not every step.
    world->setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    boxTriangle.fallback = configuration.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_SHAPE_PROXYTYPE, &boxTriangle);
    // Mesh contacts always pass the convex shape first, so the swapped pair keeps Bullet's.
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE, &boxMesh);
    dispatcher.registerCollisionCreateFunc(TRIANGLE_MESH_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &boxMesh);
    boxCompound.fallback = configuration.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE);
    compoundBox.fallback = configuration.getCollisionAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE, &boxCompound);
    dispatcher.registerCollisionCreateFunc(COMPOUND_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &compoundBox);
    gContactAddedCallback = AdjustMeshEdges;  // only objects flagged for it call it: triangle meshes
    for (auto& row : matrix) row = ~0u;
}

PhysicsWorld::Impl::~Impl() {
    // Components may outlive the world (a runtime torn down in an unusual order): let go of them.
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies)) RemoveBody(*b, false);
    for (Collider* c : std::vector<Collider*>(colliders)) RemoveCollider(*c);
}

PhysicsWorld::PhysicsWorld(Runtime& runtime) : runtime_(runtime), impl_(std::make_unique<Impl>(*this, runtime)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(Runtime& runtime) {
    if (auto* w = runtime.FindService<PhysicsWorld>()) return *w;
    return runtime.AddService(std::make_unique<PhysicsWorld>(runtime));
}

Vec3 PhysicsWorld::gravity() const { return FromBt(impl_->world->getGravity()); }
void PhysicsWorld::set_gravity(Vec3 g) {
    impl_->world->setGravity(ToBt(g));  // every body that uses gravity, but not kinematic ones
    for (Rigidbody* b : impl_->bodies) b->bodyData()->body->activate();
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) throw std::out_of_range("layer index must be 0..31");
    auto set = [&](int x, int y) {
        if (ignore)
            impl_->matrix[x] &= ~(1u << y);
        else
            impl_->matrix[x] |= 1u << y;
    };
    set(a, b);
    set(b, a);
    impl_->filtersDirty = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
    return !(impl_->matrix[a] & (1u << b));
}

void PhysicsWorld::AddStepListener(StepListener* l) {
    if (l && std::find(impl_->listeners.begin(), impl_->listeners.end(), l) == impl_->listeners.end())
        impl_->listeners.push_back(l);
}
void PhysicsWorld::RemoveStepListener(StepListener* l) { std::erase(impl_->listeners, l); }

void PhysicsWorld::SyncTransforms() { impl_->Sync(impl_->stepTime); }

void PhysicsWorld::ObjectDestroyed(GameObject&) {
    // Nothing left to do: a collider or body leaves the world in OnDisable, which the runtime
    // calls on every component of an object before it tears the object down.
}

void PhysicsWorld::PhysicsStep(float dt) {
    if (!(dt > 0)) return;
    Impl& m = *impl_;
    m.Sync(dt);
    // Listeners may remove themselves or others while being called.
    auto listeners = m.listeners;
    for (StepListener* l : listeners)
        if (std::find(m.listeners.begin(), m.listeners.end(), l) != m.listeners.end()) l->BeforeStep(dt);
    for (Rigidbody* b : m.bodies) {
        Rigidbody::BodyData& d = *b->bodyData();
        btRigidBody& body = *d.body;
        if (!d.kinematic) {
            btVector3 w = body.getAngularVelocity();
            if (w.length() > d.maxAngularVelocity) body.setAngularVelocity(w * (d.maxAngularVelocity / w.length()));
        }
        d.preStepLinear = body.getLinearVelocity();
        d.preStepAngular = body.getAngularVelocity();
        d.preStepCenter = body.getCenterOfMassPosition();
    }
    m.world->stepSimulation(dt, 0);
    m.SleepWokenTriggers();
    m.WriteBack();
    m.ReportContacts();
}

// ---------------------------------------------------------------- registration

std::uint32_t PhysicsWorld::Impl::MaskFor(std::uint32_t layerBits) const {
    std::uint32_t mask = 0;
    for (int l = 0; l < 32; ++l)
        if (layerBits & (1u << l)) mask |= matrix[l];
    return mask;
}

Rigidbody* PhysicsWorld::Impl::FindBody(const Collider& c) const {
    for (const Transform* t = &c.transform(); t; t = t->parent())
        if (auto* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->bodyData()->world == &self) return rb;
    return nullptr;
}

void PhysicsWorld::Impl::AddCollider(Collider& c) {
    if (c.shape_ && c.shape_->world) return;
    c.EnsureShape();
    Collider::ShapeData& s = *c.shape_;
    s.world = &self;
    s.body = FindBody(c);
    if (s.body) {
        s.body->body_->colliders.push_back(&c);
        if (!c.isTrigger()) {
            // A body's colliders arrive one by one when it is built or switched on: its compound is
            // made once, before the next step or query.
            MarkShapeDirty(*s.body);
            return;
        }
    }
    colliders.push_back(&c);
    AddOwnObject(c);
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
    if (!c.shape_ || !c.shape_->world) return;
    Collider::ShapeData& s = *c.shape_;
    ForgetPairs(&c);
    RemoveOwnObject(c);
    std::erase(colliders, &c);
    Rigidbody* body = s.body;
    s.world = nullptr;
    s.body = nullptr;
    if (body) {
        Rigidbody::BodyData& d = *body->body_;
        std::erase(d.colliders, &c);
        if (std::find(d.owner.children.begin(), d.owner.children.end(), &c) == d.owner.children.end()) return;
        // A body torn down with its colliders leaves the world right after them. A collider that is
        // only switched off keeps its shape, so the compound can wait; one destroyed cannot.
        if (body->gameObject().IsDestroying()) return;
        if (c.IsDestroying())
            RebuildBody(*body);
        else
            MarkShapeDirty(*body);
    }
}

void PhysicsWorld::Impl::AddOwnObject(Collider& c) {
    Collider::ShapeData& s = *c.shape_;
    if (!s.shape || s.inWorld) return;
    if (!s.object) s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    s.owner = CollisionOwner{};
    s.owner.collider = &c;
    s.owner.body = s.body;
    s.owner.trigger = c.isTrigger();
    o.setUserPointer(&s.owner);
    int flags = c.isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (s.edges) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (s.body && s.body->bodyData()->kinematic && c.isTrigger()) {
        // A trigger on a kinematic body moves only when the game moves the body (PlaceOwnObject).
        o.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        o.forceActivationState(ISLAND_SLEEPING);
        WakeForOneStep(s);
    } else if (s.body) {
        // A trigger riding on a body follows its transform every step.
        o.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        o.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        o.forceActivationState(ISLAND_SLEEPING);
    }
    s.placedLayer = c.gameObject().layer;
    s.placedPosition = c.transform().TransformPoint(c.center());
    s.placedRotation = c.transform().rotation();
    o.setWorldTransform(ToBt(s.placedPosition, s.placedRotation));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    std::uint32_t bits = LayerBit(s.placedLayer);
    world->addCollisionObject(&o, static_cast<int>(bits), static_cast<int>(MaskFor(bits)));
    s.inWorld = true;
    s.countedTrigger = c.isTrigger();
    CountOwnObject(s, 1);
}

void PhysicsWorld::Impl::CountOwnObject(const Collider::ShapeData& s, int change) {
    const int layer = s.placedLayer >= 0 && s.placedLayer < 32 ? s.placedLayer : 0;
    (s.countedTrigger ? ownTriggers : ownSolids)[layer] += change;
}

const std::vector<btCollisionObject*>* PhysicsWorld::Impl::BodiesOnly(std::uint32_t mask, bool triggers) const {
    for (int l = 0; l < 32; ++l)
        if ((mask >> l & 1u) && (ownSolids[l] || (triggers && ownTriggers[l]))) return nullptr;
    auto it = std::find_if(queryBodies.begin(), queryBodies.end(), [mask](const QueryBodies& q) { return q.mask == mask; });
    if (it == queryBodies.end()) {
        if (queryBodies.size() >= 8) queryBodies.erase(queryBodies.begin());  // a handful of masks in use
        queryBodies.push_back({mask, bodiesVersion - 1, {}});
        it = queryBodies.end() - 1;
    }
    if (it->version != bodiesVersion) {
        it->version = bodiesVersion;
        it->objects.clear();
        for (const Rigidbody* b : bodies) {
            btRigidBody* body = b->bodyData()->body.get();
            const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
            if (!body->isInWorld() || !proxy || body->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) continue;
            if (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) it->objects.push_back(body);
        }
    }
    return &it->objects;
}

void PhysicsWorld::Impl::RemoveOwnObject(Collider& c) {
    Collider::ShapeData& s = *c.shape_;
    if (!s.inWorld) return;
    ForgetWoken(s);
    world->removeCollisionObject(s.object.get());
    s.inWorld = false;
    CountOwnObject(s, -1);
    // Out of the world it is only memory (thousands wait on parked road pieces and on the colliders
    // a body took over): made afresh if it ever goes back.
    s.object.reset();
}

void PhysicsWorld::Impl::PlaceOwnObject(Collider& c, bool force) {
    Collider::ShapeData& s = *c.shape_;
    if (!s.inWorld) return;
    if (c.gameObject().layer != s.placedLayer) {
        RemoveOwnObject(c);
        AddOwnObject(c);
        return;
    }
    Vec3 p = c.transform().TransformPoint(c.center());
    Quat r = c.transform().rotation();
    if (!force && p == s.placedPosition && r == s.placedRotation) return;
    s.placedPosition = p;
    s.placedRotation = r;
    s.object->setWorldTransform(ToBt(p, r));
    if (!s.body) {
        world->updateSingleAabb(s.object.get());
    } else if (s.object->getActivationState() == ISLAND_SLEEPING) {
        WakeForOneStep(s);
        world->updateSingleAabb(s.object.get());
    }
}

void PhysicsWorld::Impl::WakeForOneStep(Collider::ShapeData& s) {
    if (s.object->getActivationState() != ISLAND_SLEEPING) return;
    s.object->forceActivationState(ACTIVE_TAG);
    if (s.wokenSlot != static_cast<std::size_t>(-1)) return;
    s.wokenSlot = wokenTriggers.size();
    wokenTriggers.push_back(&s);
}

void PhysicsWorld::Impl::ForgetWoken(Collider::ShapeData& s) {
    if (s.wokenSlot == static_cast<std::size_t>(-1)) return;
    // The last takes its place: a scene switching on thousands of triggers at once removes them
    // one by one as their bodies take them in.
    Collider::ShapeData* last = wokenTriggers.back();
    wokenTriggers[s.wokenSlot] = last;
    last->wokenSlot = s.wokenSlot;
    wokenTriggers.pop_back();
    s.wokenSlot = static_cast<std::size_t>(-1);
}

void PhysicsWorld::Impl::SleepWokenTriggers() {
    // Plain collision objects keep the state they are given: Bullet deactivates only bodies.
    for (Collider::ShapeData* s : wokenTriggers) {
        if (s->object->getActivationState() == ACTIVE_TAG) s->object->forceActivationState(ISLAND_SLEEPING);
        s->wokenSlot = static_cast<std::size_t>(-1);
    }
    wokenTriggers.clear();
}

void PhysicsWorld::Impl::AddBody(Rigidbody& b) {
    Rigidbody::BodyData& d = *b.body_;
    if (d.world) return;
    d.world = &self;
    bodies.push_back(&b);
    // Colliders already in the world that now belong to this body move over to it.
    for (Collider* c : b.gameObject().GetComponentsInChildren<Collider>()) {
        if (!c->shape_ || !c->shape_->world || c->shape_->body == &b || FindBody(*c) != &b) continue;
        RemoveCollider(*c);
        c->shape_->world = &self;
        c->shape_->body = &b;
        d.colliders.push_back(c);
        if (c->isTrigger()) {
            colliders.push_back(c);
            AddOwnObject(*c);
        }
    }
    MarkShapeDirty(b);
}

void PhysicsWorld::Impl::MarkShapeDirty(Rigidbody& b) {
    b.body_->shapeDirty = true;
    if (std::find(dirtyBodies.begin(), dirtyBodies.end(), &b) == dirtyBodies.end()) dirtyBodies.push_back(&b);
}

void PhysicsWorld::Impl::RebuildDirtyBodies() {
    auto dirty = std::move(dirtyBodies);
    dirtyBodies.clear();
    for (Rigidbody* b : dirty)
        if (b->body_->shapeDirty && b->body_->world == &self) RebuildBody(*b);
}

void PhysicsWorld::Impl::RemoveBody(Rigidbody& b, bool rehome) {
    Rigidbody::BodyData& d = *b.body_;
    if (!d.world) return;
    RemoveBodyObject(b);
    std::erase(bodies, &b);
    std::erase(dirtyBodies, &b);
    d.world = nullptr;
    std::vector<Collider*> own = std::move(d.colliders);
    d.colliders.clear();
    d.owner.children.clear();
    d.body->setCollisionShape(&d.emptyShape);
    d.compound.reset();
    d.shapeDirty = true;
    for (Collider* c : own) {
        ForgetPairs(c);
        RemoveOwnObject(*c);
        std::erase(colliders, c);
        c->shape_->world = nullptr;
        c->shape_->body = nullptr;
    }
    // What stays enabled becomes static geometry (or joins a body further up).
    if (rehome)
        for (Collider* c : own)
            if (!c->IsDestroying() && c->isActiveAndEnabled()) AddCollider(*c);
}

void PhysicsWorld::Impl::AddBodyObject(Rigidbody& b) {
    Rigidbody::BodyData& d = *b.body_;
    if (d.body->isInWorld()) return;
    std::uint32_t bits = 0;
    for (int layer : d.childLayers) bits |= LayerBit(layer);
    if (!bits) bits = LayerBit(b.gameObject().layer);
    world->addRigidBody(d.body.get(), static_cast<int>(bits), static_cast<int>(MaskFor(bits) & ~d.excludeLayers));
    ++bodiesVersion;
    if (!d.useGravity || d.kinematic) d.body->setGravity(btVector3(0, 0, 0));
    d.inWorld = true;
}

void PhysicsWorld::Impl::RemoveBodyObject(Rigidbody& b) {
    Rigidbody::BodyData& d = *b.body_;
    if (d.body->isInWorld()) {
        world->removeRigidBody(d.body.get());
        ++bodiesVersion;
    }
    d.inWorld = false;
}

void PhysicsWorld::Impl::ForgetPairs(const Collider* c) {
    std::erase_if(touching, [c](const auto& e) { return e.first.a == c || e.first.b == c; });
}

void PhysicsWorld::Impl::RefreshFilters() {
    filtersDirty = false;
    // New masks only take effect on new pairs: take everything out and put it back.
    for (Rigidbody* b : bodies)
        if (b->body_->body->isInWorld()) {
            RemoveBodyObject(*b);
            AddBodyObject(*b);
        }
    for (Collider* c : colliders)
        if (c->shape_->inWorld) {
            RemoveOwnObject(*c);
            AddOwnObject(*c);
        }
}

// ---------------------------------------------------------------- per step

void PhysicsWorld::Impl::Sync(float dt) {
    stepTime = dt;
    if (filtersDirty) RefreshFilters();
    RebuildDirtyBodies();
    for (std::size_t i = 0; i < colliders.size(); ++i) PlaceOwnObject(*colliders[i], false);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Rigidbody& b = *bodies[i];
        Rigidbody::BodyData& d = *b.body_;
        bool layersChanged = d.shapeDirty;
        for (std::size_t k = 0; k < d.owner.children.size() && !layersChanged; ++k)
            layersChanged = d.owner.children[k]->gameObject().layer != d.childLayers[k];
        if (layersChanged) RebuildBody(b);
        btRigidBody& body = *d.body;
        if (d.dampingStep != dt) {
            // Drag per second as v' = v / (1 + drag * dt) each step, in Bullet's per-step form.
            auto perStep = [dt](float drag) { return 1 - std::pow(1 + drag * dt, -1 / dt); };
            body.setDamping(std::clamp(perStep(d.drag), 0.0f, 1.0f), std::clamp(perStep(d.angularDrag), 0.0f, 1.0f));
            d.dampingStep = dt;
        }
        Vec3 p = b.transform().position();
        Quat r = b.transform().rotation();
        bool moved = d.hasMovePosition || d.hasMoveRotation || p != d.knownPosition || r != d.knownRotation;
        if (!moved) continue;
        const bool viaMove = d.hasMovePosition || d.hasMoveRotation;
        if (d.hasMovePosition) p = d.movePosition;
        if (d.hasMoveRotation) r = d.moveRotation;
        if (viaMove) b.transform().SetPositionAndRotation(p, r);
        if (viaMove && d.kinematic && !d.movedKinematically) {
            d.movedKinematically = true;  // its velocity now comes from its moves, every step
            body.forceActivationState(DISABLE_DEACTIVATION);
        }
        d.hasMovePosition = d.hasMoveRotation = false;
        body.setWorldTransform(BodyPoseFor(d, p, r));
        body.updateInertiaTensor();
        // A kinematic body moved with MovePosition/MoveRotation gets its velocity from the move and
        // pushes what it meets on the way; a body whose transform was set is teleported, at rest.
        if (!d.kinematic || !viaMove) body.setInterpolationWorldTransform(body.getWorldTransform());
        if (!d.kinematic) body.activate(true);
        if (body.isInWorld()) world->updateSingleAabb(&body);  // queries before the next step see it moved
        d.knownPosition = b.transform().position();
        d.knownRotation = b.transform().rotation();
    }
}

void PhysicsWorld::Impl::WriteBack() {
    for (Rigidbody* b : bodies) {
        Rigidbody::BodyData& d = *b->body_;
        btRigidBody& body = *d.body;
        if (d.kinematic || !body.isActive()) continue;
        btVector3 w = body.getAngularVelocity();
        if (w.length() > d.maxAngularVelocity) body.setAngularVelocity(w * (d.maxAngularVelocity / w.length()));
        Vec3 p;
        Quat r;
        ObjectPoseOf(d, p, r);
        b->transform().SetPositionAndRotation(p, r);
        d.knownPosition = b->transform().position();
        d.knownRotation = b->transform().rotation();
    }
}

}  // namespace Kestrel::Engine
