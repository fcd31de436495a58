// Contacts between a box and one triangle of a static mesh, the pair a car body resting on a road
// makes on every triangle under it. Bullet's general convex test runs GJK for it; here a separating
// axis test finds the pair apart, or touching face-on (the box's corners against the triangle's
// face, or the triangle's corners against the box's face), which is answered directly. Anything
// else (an edge of the triangle across an edge of the box, a corner poking into a side) goes to
// Bullet's own algorithm.
#pragma once

#include <btBulletCollisionCommon.h>

namespace Kestrel::Engine {

class BoxTriangleCollision : public btCollisionAlgorithm {
public:
    BoxTriangleCollision(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithmCreateFunc* fallback);
    ~BoxTriangleCollision() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& info, btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&, btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray&) override {}  // points go to the mesh's manifold

    // Registered for box-triangle pairs in place of `fallback`.
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithmCreateFunc* fallback = nullptr;
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper*,
                                                       const btCollisionObjectWrapper*) override;
    };

    // The answer of the separating-axis test, exposed for tests.
    enum class Contact { Apart, FaceOn, Other };
    // Box of half extents `half` at `box`; triangle corners in world space; `threshold` in metres.
    // Face-on contacts (at most 8) fill `points` (on the triangle), `normal` (triangle to box) and
    // `depths` (negative when overlapping).
    static Contact Classify(const btVector3& half, const btTransform& box, const btVector3 tri[3], btScalar threshold,
                            btVector3 points[8], btVector3& normal, btScalar depths[8], int& count);

private:
    btCollisionAlgorithmConstructionInfo ci_;
    btCollisionAlgorithmCreateFunc* fallbackFunc_;
    btCollisionAlgorithm* fallback_ = nullptr;  // made on first need
};

}  // namespace Kestrel::Engine
