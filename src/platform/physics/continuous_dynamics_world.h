// Bullet's dynamics world with continuous collision detection of our own for fast bodies.
//
// Bullet's own scheme sweeps a sphere from the body's centre, so a long body (a car) can be deep in
// a thin wall before the sphere touches it, and then pass through. Here a continuous body that
// moves more than a quarter of its smallest half extent in a step sweeps its actual convex shapes
// along the step's motion; the first approaching hit becomes a speculative contact with the gap as
// its distance, so the solver removes exactly the approach speed that would close more than the
// gap. The impulse lands on that contact and is reported like any other.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <unordered_set>

namespace Kestrel::Engine {

class ContinuousDynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Speculative manifolds of the last step: their points only count where they pushed.
    bool IsSpeculative(const btPersistentManifold* m) const { return speculative_.contains(m); }

protected:
    void createPredictiveContacts(btScalar timeStep) override;

private:
    void SweepBody(btRigidBody& body, const btVector3& motion);
    std::unordered_set<const btPersistentManifold*> speculative_;
};

}  // namespace Kestrel::Engine
