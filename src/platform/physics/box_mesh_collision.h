// A box against a static triangle mesh: the mesh's triangles near the box, each answered by
// BoxTriangleCollision's test, into one manifold. It stands in for Bullet's convex-versus-mesh
// algorithm for boxes, which builds and tears down a pair algorithm for every triangle under the
// box in every step. Triangles the test leaves to Bullet go through the dispatcher as there.
#pragma once

#include <btBulletCollisionCommon.h>

namespace Kestrel::Engine {

class BoxMeshCollision : public btCollisionAlgorithm {
public:
    explicit BoxMeshCollision(const btCollisionAlgorithmConstructionInfo& ci) : btCollisionAlgorithm(ci) {}
    ~BoxMeshCollision() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return 1;  // continuous detection is the world's own (ContinuousDynamicsWorld)
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override {
        if (manifold_) manifolds.push_back(manifold_);
    }

    // Registered for box-mesh pairs, either way round.
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper*,
                                                       const btCollisionObjectWrapper*) override;
    };

private:
    btPersistentManifold* manifold_ = nullptr;  // the box first, the mesh second
};

}  // namespace Kestrel::Engine
