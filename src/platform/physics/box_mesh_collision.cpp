/*
 * Gathers the contacts between a box and the triangles of a concave shape near it into one
 * manifold that lasts from step to step. processCollision fills a callback with the pair's data
 * and has the mesh call it for the triangles within the box's widened bounds. Face-on triangles
 * are answered from the classification itself, while unclear ones run through a short-lived
 * algorithm from the dispatcher. Stale points are dropped after the walk.
 */
#include "platform/physics/box_mesh_collision.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include "platform/physics/box_triangle_collision.h"

namespace Kestrel::Engine {

namespace {

struct TriangleContacts : btTriangleCallback {
    const btCollisionObjectWrapper* boxWrap;
    const btCollisionObjectWrapper* meshWrap;
    const btBoxShape* box;
    btScalar meshMargin;
    btScalar threshold;
    btManifoldResult* result;
    btPersistentManifold* manifold;
    btDispatcher* dispatcher;
    const btDispatcherInfo* info;

    // The corners arrive in the mesh's frame. They are moved to world space for the test only; the
    // shape below keeps them local, because its wrapper carries the mesh's transform.
    void processTriangle(btVector3* local, int part, int index) override {
        const btTransform& t = meshWrap->getWorldTransform();
        const btVector3 tri[3] = {t * local[0], t * local[1], t * local[2]};
        btVector3 points[8], normal;
        btScalar depths[8];
        int count = 0;
        // A mesh with a margin skips the test, which takes the triangle's surface to be at its
        // face. Points, normal and depths then stay unset, and the branch for Other reads none of
        // them.
        auto contact = meshMargin > 0 ? BoxTriangleCollision::Contact::Other
                                      : BoxTriangleCollision::Classify(box->getHalfExtentsWithMargin(), boxWrap->getWorldTransform(),
                                                                       tri, threshold, points, normal, depths, count);
        if (contact == BoxTriangleCollision::Contact::Apart) return;

        // The triangle stands for the mesh while its points are added, as in Bullet's own
        // algorithm: reports name the triangle, the edge adjustment reads its shape.
        btTriangleShape shape(local[0], local[1], local[2]);
        shape.setMargin(meshMargin);
        btCollisionObjectWrapper triWrap(meshWrap, &shape, meshWrap->getCollisionObject(), t, part, index);
        // The result may hold the two bodies in either order, so the mesh's side is found by its
        // collision object and only that side is replaced.
        const bool meshFirst = result->getBody0Internal() == meshWrap->getCollisionObject();
        const btCollisionObjectWrapper* saved = meshFirst ? result->getBody0Wrap() : result->getBody1Wrap();
        if (meshFirst) {
            result->setBody0Wrap(&triWrap);
            result->setShapeIdentifiersA(part, index);
        } else {
            result->setBody1Wrap(&triWrap);
            result->setShapeIdentifiersB(part, index);
        }
        if (contact == BoxTriangleCollision::Contact::FaceOn) {
            // On the manifold's second body, the mesh, with its normal towards the box.
            for (int i = 0; i < count; ++i) result->addContactPoint(normal, points[i], depths[i]);
        } else {
            // Passing the shared manifold makes this algorithm add its points there. It lives in
            // the dispatcher's memory, so it is destroyed by hand and then given back, not
            // deleted.
            btCollisionAlgorithm* general = dispatcher->findAlgorithm(boxWrap, &triWrap, manifold, BT_CONTACT_POINT_ALGORITHMS);
            general->processCollision(boxWrap, &triWrap, *info, result);
            general->~btCollisionAlgorithm();
            dispatcher->freeCollisionAlgorithm(general);
        }
        // The triangle's wrapper and shape live on this call's stack. Without putting the saved
        // wrapper back, the result would keep a dangling pointer after the return.
        if (meshFirst)
            result->setBody0Wrap(saved);
        else
            result->setBody1Wrap(saved);
    }
};

}  // namespace

BoxMeshCollision::~BoxMeshCollision() {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void BoxMeshCollision::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                        const btDispatcherInfo& info, btManifoldResult* result) {
    const bool boxFirst = body0->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper* boxWrap = boxFirst ? body0 : body1;
    const btCollisionObjectWrapper* meshWrap = boxFirst ? body1 : body0;
    // Made once and kept, so that contact points persist between steps. The box goes first
    // whichever way round the pair came, which is why processTriangle can add its normals without
    // checking their sign.
    if (!manifold_) manifold_ = m_dispatcher->getNewManifold(boxWrap->getCollisionObject(), meshWrap->getCollisionObject());
    result->setPersistentManifold(manifold_);

    auto* box = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    auto* mesh = static_cast<const btConcaveShape*>(meshWrap->getCollisionShape());
    TriangleContacts cb;
    cb.boxWrap = boxWrap;
    cb.meshWrap = meshWrap;
    cb.box = box;
    cb.meshMargin = mesh->getMargin();
    cb.threshold = manifold_->getContactBreakingThreshold();
    cb.result = result;
    cb.manifold = manifold_;
    cb.dispatcher = m_dispatcher;
    cb.info = &info;

    // The box's bounds in the mesh's frame, widened by the distance contacts are kept at.
    btVector3 lo, hi;
    // With a threshold of 0.02 and no mesh margin, a floor 0.01 below the box is still visited
    // thanks to the widening below.
    box->getAabb(meshWrap->getWorldTransform().inverseTimes(boxWrap->getWorldTransform()), lo, hi);
    const btVector3 reach(cb.threshold + cb.meshMargin, cb.threshold + cb.meshMargin, cb.threshold + cb.meshMargin);
    mesh->processAllTriangles(&cb, lo - reach, hi + reach);
    // A triangle found apart only returns, so points from earlier steps are removed here, once
    // they have drifted beyond the threshold under the current transforms.
    result->refreshContactPoints();
}

btCollisionAlgorithm* BoxMeshCollision::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                              const btCollisionObjectWrapper*,
                                                                              const btCollisionObjectWrapper*) {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxMeshCollision));
    return new (memory) BoxMeshCollision(ci);
}

}  // namespace Kestrel::Engine
