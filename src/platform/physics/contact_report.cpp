// Contact and trigger callbacks of a physics step: gathered from Bullet's manifolds first, then
// delivered, so that whatever the callbacks do (destroy, disable, move) never touches a manifold
// being read.
#include <exception>
#include <string>
#include <unordered_map>

#include "platform/physics/collision.h"
#include "platform/physics/continuous_dynamics_world.h"
#include "platform/physics/physics_internal.h"
#include "platform/runtime/game_object.h"

namespace Kestrel::Engine {

namespace {

struct PairEvent {
    Collider* a;  // manifold's first side
    Collider* b;
    bool trigger;
    bool begin = false;
    Collision onA;  // what A is told
};

Vec3 PreStepVelocity(const Rigidbody* rb, Vec3 point) {
    if (!rb) return {};
    const Rigidbody::BodyData& d = *rb->bodyData();
    return FromBt(d.preStepLinear + d.preStepAngular.cross(ToBt(point) - d.preStepCenter));
}

// A's view, mirrored for B.
Collision Mirror(const Collision& onA, Collider* a) {
    Collision onB;
    onB.collider = a;
    onB.rigidbody = a->attachedRigidbody();
    onB.gameObject = &a->gameObject();
    onB.impulse = -onA.impulse;
    onB.relativeVelocity = -onA.relativeVelocity;
    onB.contacts.reserve(onA.contacts.size());
    for (ContactPoint p : onA.contacts) {
        p.normal = -p.normal;
        std::swap(p.thisCollider, p.otherCollider);
        onB.contacts.push_back(p);
    }
    return onB;
}

bool Usable(const Ref<Collider>& c) {
    Collider* p = c.get();
    return p && !p->IsDestroying() && p->shapeData() && p->shapeData()->world;
}

using Impl = PhysicsWorld::Impl;
using PairKey = Impl::PairKey;

PairKey KeyOf(const Collider* a, const Collider* b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

// The pairs touching after the step, one event each, with A's view of their contact points.
std::vector<PairEvent> GatherPairs(Impl& impl) {
    std::vector<PairEvent> events;
    auto& index = impl.pairIndex;
    index.clear();
    PairKey lastKey{nullptr, nullptr};
    std::size_t lastEvent = 0;

    const int manifolds = impl.dispatcher.getNumManifolds();
    events.reserve(static_cast<std::size_t>(manifolds));
    index.reserve(static_cast<std::size_t>(manifolds));
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = impl.dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        auto* oa = static_cast<const CollisionOwner*>(m->getBody0()->getUserPointer());
        auto* ob = static_cast<const CollisionOwner*>(m->getBody1()->getUserPointer());
        if (!oa || !ob) continue;
        const bool speculative = impl.world->IsSpeculative(m);
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (speculative && p.getAppliedImpulse() <= 0) continue;  // a sweep hit the solver never needed
            Collider* ca = oa->ColliderAt(p.m_index0);
            Collider* cb = ob->ColliderAt(p.m_index1);
            if (!ca || !cb || ca == cb) continue;
            PairKey key = KeyOf(ca, cb);
            // Points of one manifold mostly name the same pair: look it up once.
            if (!(key == lastKey)) {
                auto [it, fresh] = index.try_emplace(key, events.size());
                if (fresh) {
                    PairEvent e{ca, cb, oa->trigger || ob->trigger};
                    e.onA.collider = cb;
                    e.onA.rigidbody = ob->body;
                    e.onA.gameObject = &cb->gameObject();
                    e.onA.contacts.reserve(static_cast<std::size_t>(n));  // a manifold holds at most 4
                    events.push_back(std::move(e));
                }
                lastKey = key;
                lastEvent = it->second;
            }
            PairEvent& e = events[lastEvent];
            if (e.trigger) continue;
            // Bullet's normal points from B to A; the event keeps A's orientation.
            const bool flipped = e.a != ca;
            Vec3 normal = FromBt(p.m_normalWorldOnB) * (flipped ? -1.0f : 1.0f);
            ContactPoint cp;
            cp.point = FromBt((p.m_positionWorldOnA + p.m_positionWorldOnB) * 0.5f);
            cp.normal = normal;
            cp.separation = p.getDistance();
            cp.impulse = p.getAppliedImpulse();
            cp.thisCollider = e.a;
            cp.otherCollider = e.b;
            e.onA.impulse += normal * cp.impulse;
            e.onA.contacts.push_back(cp);
        }
    }
    return events;
}

// Begin or stay for each pair and the relative velocity of the ones in contact; the pairs that
// ended are forgotten.
void MarkBeginnings(Impl& impl, std::vector<PairEvent>& events) {
    for (PairEvent& e : events) {
        auto [it, fresh] = impl.touching.try_emplace(KeyOf(e.a, e.b), impl.step);
        e.begin = fresh || it->second + 1 != impl.step;
        it->second = impl.step;
        if (e.trigger || e.onA.contacts.empty()) continue;
        Vec3 mean;
        for (const ContactPoint& cp : e.onA.contacts) mean += cp.point;
        mean = mean / static_cast<float>(e.onA.contacts.size());
        e.onA.relativeVelocity = PreStepVelocity(e.onA.rigidbody, mean) - PreStepVelocity(e.a->attachedRigidbody(), mean);
    }
    std::erase_if(impl.touching, [&impl](const auto& t) { return t.second != impl.step; });
}

struct Delivery {
    Ref<Collider> self, other;
    bool trigger, begin;
    Collision collision;
};

// One side's callbacks on one object. Each receiver is checked just before its call: earlier
// callbacks may have destroyed or disabled it, or the colliders of the pair.
void DeliverTo(Runtime& runtime, GameObject& object, Delivery& d) {
    const auto& list = object.components();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!Usable(d.self) || !Usable(d.other)) return;
        Component* c = list[i].get();
        if (!c || c->IsDestroying() || !c->isActiveAndEnabled()) continue;
        if (!Impl::MayHear(*c, d.trigger, d.begin)) continue;
        try {
            Impl::CallContactHook(*c, d.trigger, d.begin, *d.other.get(), d.collision);
        } catch (const std::exception& ex) {
            runtime.ReportError(std::string(d.trigger ? "trigger" : "contact") + " callback of " + object.name + ": " + ex.what());
        }
    }
}

// Whether anything on the side of `c` may hear of the pair: its body's object or its own. A road
// piece hears of every car on it each step and listens to none of it.
bool SideMayHear(const Collider& c, bool trigger, bool begin) {
    const Rigidbody* rb = c.attachedRigidbody();
    if (rb && Impl::MayHear(rb->gameObject(), trigger, begin)) return true;
    return (!rb || &rb->gameObject() != &c.gameObject()) && Impl::MayHear(c.gameObject(), trigger, begin);
}

// Both sides of every pair hear of it: the body's object first, then the collider's own.
void Deliver(Runtime& runtime, std::vector<PairEvent>& events) {
    std::vector<Delivery> deliveries;
    deliveries.reserve(events.size() * 2);
    for (PairEvent& e : events) {
        const bool toA = SideMayHear(*e.a, e.trigger, e.begin), toB = SideMayHear(*e.b, e.trigger, e.begin);
        if (e.trigger) {
            if (toA) deliveries.push_back({e.a, e.b, true, e.begin, {}});
            if (toB) deliveries.push_back({e.b, e.a, true, e.begin, {}});
        } else {
            if (toB) deliveries.push_back({e.b, e.a, false, e.begin, Mirror(e.onA, e.a)});
            if (toA) deliveries.push_back({e.a, e.b, false, e.begin, std::move(e.onA)});
            // A first, as it always was.
            if (toA && toB) std::swap(deliveries[deliveries.size() - 1], deliveries[deliveries.size() - 2]);
        }
    }
    for (Delivery& d : deliveries) {
        if (!Usable(d.self) || !Usable(d.other)) continue;
        Collider* own = d.self.get();
        Ref<GameObject> colliderObject(&own->gameObject());
        Rigidbody* rb = own->attachedRigidbody();
        Ref<GameObject> bodyObject(rb ? &rb->gameObject() : nullptr);
        if (bodyObject) DeliverTo(runtime, *bodyObject, d);
        if (colliderObject && colliderObject.get() != bodyObject.get() && !colliderObject->IsDestroying())
            DeliverTo(runtime, *colliderObject, d);
    }
}

}  // namespace

bool PhysicsWorld::Impl::MayHear(const Component& c, bool trigger, bool begin) {
    const std::uint8_t hook = trigger ? (begin ? Component::kTriggerBeginHook : Component::kTriggerStayHook)
                                      : (begin ? Component::kContactBeginHook : Component::kContactStayHook);
    return !(c.lacksHooks_ & hook);
}

bool PhysicsWorld::Impl::MayHear(const GameObject& object, bool trigger, bool begin) {
    for (const auto& c : object.components())
        if (c && MayHear(*c, trigger, begin)) return true;
    return false;
}

void PhysicsWorld::Impl::CallContactHook(Component& c, bool trigger, bool begin, Collider& other,
                                         const Collision& collision) {
    if (trigger) {
        if (begin)
            c.OnTriggerBegin(other);
        else
            c.OnTriggerStay(other);
    } else if (begin) {
        c.OnContactBegin(collision);
    } else {
        c.OnContactStay(collision);
    }
}

void PhysicsWorld::Impl::ReportContacts() {
    ++step;
    std::vector<PairEvent> events = GatherPairs(*this);
    MarkBeginnings(*this, events);
    dispatching = true;
    Deliver(runtime, events);
    dispatching = false;
}

}  // namespace Kestrel::Engine
