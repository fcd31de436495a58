/*
 * Collides a compound shape with one other shape, child by child, with a separate Bullet algorithm
 * for each child near the other shape. CreateFunc settles which body is the compound. On each
 * call, processCollision refreshes the contacts of the children it kept, walks the compound's tree
 * with a Leaves visitor that runs the overlapping children, then frees those whose bounds have
 * parted. The kept algorithms sit in children_, sorted by child index, and hold good only for the
 * compound revision stored in revision_.
 */
#include "platform/physics/box_compound_collision.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>

namespace Kestrel::Engine {

// Pool slots are sized for Bullet's own algorithms, this one among them.
static_assert(sizeof(BoxCompoundCollision) <= sizeof(btCompoundCollisionAlgorithm));

// Visitor for one tree walk. It borrows the wrappers, the dispatch info and the result, so it must
// not outlive the processCollision call that builds it.
struct BoxCompoundCollision::Leaves : btDbvt::ICollide {
    BoxCompoundCollision& self;
    const btCollisionObjectWrapper* compoundWrap;
    const btCollisionObjectWrapper* otherWrap;
    const btDispatcherInfo& info;
    btManifoldResult* result;

    Leaves(BoxCompoundCollision& s, const btCollisionObjectWrapper* c, const btCollisionObjectWrapper* o, const btDispatcherInfo& i,
           btManifoldResult* r)
        : self(s), compoundWrap(c), otherWrap(o), info(i), result(r) {}

    void Process(const btDbvtNode* leaf) override {
        const int index = leaf->dataAsInt;
        auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
        const btCollisionShape* shape = compound->getChildShape(index);
        const btTransform& local = compound->getChildTransform(index);
        const btTransform world = compoundWrap->getWorldTransform() * local;

        // Zero for plain contact tests. A positive reach widens the child's box on each side: with
        // 0.1, a box from 1 to 2 becomes 0.9 to 2.1.
        const btScalar reach = result->m_closestPointDistanceThreshold;
        btVector3 lo0, hi0, lo1, hi1;
        shape->getAabb(world, lo0, hi0);
        lo0 -= btVector3(reach, reach, reach);
        hi0 += btVector3(reach, reach, reach);
        otherWrap->getCollisionShape()->getAabb(otherWrap->getWorldTransform(), lo1, hi1);
        if (gCompoundChildShapePairCallback && !gCompoundChildShapePairCallback(otherWrap->getCollisionShape(), shape)) return;
        // The tree compared boxes in the compound's frame; this compares them along the world
        // axes, which can still rule the pair out. With zero reach it is the same test that later
        // decides which children are kept.
        if (!TestAabbAgainstAabb2(lo0, hi0, lo1, hi1)) return;

        btCollisionObjectWrapper childWrap(compoundWrap, shape, compoundWrap->getCollisionObject(), world, local, -1, index);
        btCollisionAlgorithm* algorithm = nullptr;
        // A distance query needs an algorithm of another kind than the kept contact ones, so it
        // gets its own for this call and never enters children_.
        const bool temporary = reach > 0;
        btDispatcher* dispatcher = self.m_dispatcher;
        if (temporary) {
            algorithm = dispatcher->findAlgorithm(&childWrap, otherWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        } else {
            // Inserting at the lower bound keeps the list sorted. With children 2 and 5 kept,
            // index 4 lands on 5, does not match, and goes in before it.
            auto at = std::lower_bound(self.children_.begin(), self.children_.end(), index,
                                       [](const Child& c, int i) { return c.index < i; });
            if (at == self.children_.end() || at->index != index)
                at = self.children_.insert(at, {index, dispatcher->findAlgorithm(&childWrap, otherWrap, nullptr, BT_CONTACT_POINT_ALGORITHMS)});
            algorithm = at->algorithm;
        }

        // The result may list the bodies in either order, so the child's wrapper and index must go
        // to the side that holds the compound.
        const bool compoundFirst = result->getBody0Internal() == compoundWrap->getCollisionObject();
        const btCollisionObjectWrapper* saved = compoundFirst ? result->getBody0Wrap() : result->getBody1Wrap();
        if (compoundFirst) {
            result->setBody0Wrap(&childWrap);
            result->setShapeIdentifiersA(-1, index);
        } else {
            result->setBody1Wrap(&childWrap);
            result->setShapeIdentifiersB(-1, index);
        }
        // The child goes first whatever the result's order, matching the order given to
        // findAlgorithm.
        algorithm->processCollision(&childWrap, otherWrap, info, result);
        // childWrap dies with this call, so the result must get its earlier wrapper back.
        if (compoundFirst)
            result->setBody0Wrap(saved);
        else
            result->setBody1Wrap(saved);
        if (temporary) {
            algorithm->~btCollisionAlgorithm();
            dispatcher->freeCollisionAlgorithm(algorithm);
        }
    }
};

BoxCompoundCollision::BoxCompoundCollision(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1, bool compoundSecond)
    : btActivatingCollisionAlgorithm(ci, body0, body1), compoundSecond_(compoundSecond) {
    const btCollisionObjectWrapper* compoundWrap = compoundSecond ? body1 : body0;
    revision_ = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape())->getUpdateRevision();
}

BoxCompoundCollision::~BoxCompoundCollision() { FreeChildren(); }

// The memory belongs to the dispatcher, so each algorithm is destroyed by hand and then handed
// back; delete would be wrong here.
void BoxCompoundCollision::FreeChildren() {
    for (const Child& c : children_) {
        c.algorithm->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(c.algorithm);
    }
    children_.clear();
}

void BoxCompoundCollision::getAllContactManifolds(btManifoldArray& manifolds) {
    for (const Child& c : children_) c.algorithm->getAllContactManifolds(manifolds);
}

void BoxCompoundCollision::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                            const btDispatcherInfo& info, btManifoldResult* result) {
    const btCollisionObjectWrapper* compoundWrap = compoundSecond_ ? body1 : body0;
    const btCollisionObjectWrapper* otherWrap = compoundSecond_ ? body0 : body1;
    auto* compound = static_cast<const btCompoundShape*>(compoundWrap->getCollisionShape());
    // Adding or removing children changes the revision, and a kept index may then name another
    // shape. All kept algorithms go before any index is used again.
    if (compound->getUpdateRevision() != revision_) {
        FreeChildren();
        revision_ = compound->getUpdateRevision();
    }
    const btDbvt* tree = compound->getDynamicAabbTree();
    if (compound->getNumChildShapes() == 0 || !tree) return;

    // The points kept from earlier steps follow the bodies first.
    for (const Child& c : children_) {
        manifolds_.resize(0);
        c.algorithm->getAllContactManifolds(manifolds_);
        for (int m = 0; m < manifolds_.size(); ++m) {
            if (!manifolds_[m]->getNumContacts()) continue;
            // refreshContactPoints works on the result's current manifold, so each one is set in
            // turn and then cleared, leaving none behind for the children run below.
            result->setPersistentManifold(manifolds_[m]);
            result->refreshContactPoints();
            result->setPersistentManifold(nullptr);
        }
    }

    // The children under the other shape's bounds, found through the compound's tree.
    btVector3 lo, hi;
    // The tree holds its boxes in the compound's own frame, so the other shape is brought there.
    // Without rotation, a compound at x = 10 and a shape at x = 12 give bounds around x = 2.
    otherWrap->getCollisionShape()->getAabb(compoundWrap->getWorldTransform().inverse() * otherWrap->getWorldTransform(), lo, hi);
    const btScalar reach = result->m_closestPointDistanceThreshold;
    lo -= btVector3(reach, reach, reach);
    hi += btVector3(reach, reach, reach);
    const ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(lo, hi);
    Leaves leaves(*this, compoundWrap, otherWrap, info, result);
    // Calls Leaves::Process for each overlapping leaf, which may insert into children_, so no
    // iterator into it may be held across this walk. stack_ is a member so that its storage is
    // reused.
    tree->collideTVNoStackAlloc(tree->m_root, bounds, stack_, leaves);

    // Children the other shape has left go, their contacts with them.
    btVector3 lo1, hi1;
    otherWrap->getCollisionShape()->getAabb(otherWrap->getWorldTransform(), lo1, hi1);
    // Compacts in place and keeps the order the binary search relies on. If 5 has parted among 2,
    // 5 and 9, it is freed, 9 moves to slot 1 and the list is cut to two.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < children_.size(); ++i) {
        const Child c = children_[i];
        btVector3 lo0, hi0;
        compound->getChildShape(c.index)->getAabb(compoundWrap->getWorldTransform() * compound->getChildTransform(c.index), lo0, hi0);
        if (TestAabbAgainstAabb2(lo0, hi0, lo1, hi1)) {
            children_[kept++] = c;
        } else {
            c.algorithm->~btCollisionAlgorithm();
            m_dispatcher->freeCollisionAlgorithm(c.algorithm);
        }
    }
    children_.resize(kept);
}

btCollisionAlgorithm* BoxCompoundCollision::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                                  const btCollisionObjectWrapper* body0,
                                                                                  const btCollisionObjectWrapper* body1) {
    // When both shapes are compounds, the second is the one taken apart, and the first is passed
    // whole to the child algorithms.
    const bool compoundSecond = body1->getCollisionShape()->isCompound();
    auto* compound = static_cast<const btCompoundShape*>((compoundSecond ? body1 : body0)->getCollisionShape());
    // Without a tree there is nothing to walk, so the fallback takes the pair; it must be set
    // before such a compound turns up.
    if (!compound->getDynamicAabbTree()) return fallback->CreateCollisionAlgorithm(ci, body0, body1);
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxCompoundCollision));
    return new (memory) BoxCompoundCollision(ci, body0, body1, compoundSecond);
}

}  // namespace Kestrel::Engine
