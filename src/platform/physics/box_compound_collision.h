// A box against a compound that has its own bounds tree (a road piece: a hundred boxes in one
// kinematic body). The same work as Bullet's compound algorithm, child for child and in the same
// order, but it keeps only the children it meets instead of a slot for every child: Bullet's walks
// all hundred slots twice per pair and step to refresh and to drop what it no longer touches.
#pragma once

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>

#include <vector>

namespace Kestrel::Engine {

class BoxCompoundCollision : public btActivatingCollisionAlgorithm {
public:
    BoxCompoundCollision(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                         const btCollisionObjectWrapper* body1, bool compoundSecond);
    ~BoxCompoundCollision() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return 1;  // continuous detection is the world's own (ContinuousDynamicsWorld)
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    // Registered for box-compound pairs, either way round; a compound without a tree goes to
    // Bullet's own algorithm (`fallback`, `swappedFallback` for the box first).
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* fallback = nullptr;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

private:
    struct Child {
        int index;
        btCollisionAlgorithm* algorithm;
    };
    struct Leaves;

    void FreeChildren();

    std::vector<Child> children_;  // by child index, as Bullet's slots are visited
    btManifoldArray manifolds_;
    btNodeStack stack_;
    int revision_;
    bool compoundSecond_;
};

}  // namespace Kestrel::Engine
