#include "platform/physics/box_triangle_collision.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <algorithm>
#include <cmath>

namespace Kestrel::Engine {

namespace {

// The triangle's normal wins ties with other axes within this share of their overlap (plus
// kTieSlack metres): a box lying flat has the same overlap along its own up axis, and along edge
// axes parallel to the normal.
constexpr btScalar kTieShare = 1.05f;
constexpr btScalar kTieSlack = 1e-3f;
// Slack of the point-in-triangle test, metres: a corner right on a shared edge belongs to both.
constexpr btScalar kEdgeSlack = 1e-4f;

// Overlap of interval [lo, hi] with [-r, r]; negative: the gap between them.
btScalar Overlap(btScalar lo, btScalar hi, btScalar r) { return std::min(hi + r, r - lo); }

}  // namespace

BoxTriangleCollision::Contact BoxTriangleCollision::Classify(const btVector3& half, const btTransform& box, const btVector3 tri[3],
                                                             btScalar threshold, btVector3 points[8], btVector3& normal,
                                                             btScalar depths[8], int& count) {
    count = 0;
    // Everything in the box's frame, the box at the origin.
    const btVector3 v[3] = {box.invXform(tri[0]), box.invXform(tri[1]), box.invXform(tri[2])};
    const btVector3 e[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    btVector3 n = e[0].cross(v[2] - v[0]);
    if (n.length2() < 1e-12f) return Contact::Other;  // degenerate: let Bullet decide
    n.normalize();
    btScalar q = n.dot(v[0]);
    if (q > 0) {  // face the box, as the general test does
        n = -n;
        q = -q;
    }
    const btScalar r = half.x() * std::fabs(n.x()) + half.y() * std::fabs(n.y()) + half.z() * std::fabs(n.z());
    const btScalar faceOverlap = r + q;  // the box centre is -q above the plane
    if (faceOverlap < -threshold) return Contact::Apart;

    btScalar best = BT_LARGE_FLOAT;
    for (int k = 0; k < 3; ++k) {  // the box's faces
        btScalar lo = std::min({v[0][k], v[1][k], v[2][k]}), hi = std::max({v[0][k], v[1][k], v[2][k]});
        btScalar o = Overlap(lo, hi, half[k]);
        if (o < -threshold) return Contact::Apart;
        best = std::min(best, o);
    }
    // Triangle edges against box edges, the box axis nearest the normal first: across it lie the
    // in-plane axes that part a box lying on the face from a triangle beside it. For a box down on
    // the face only those run before the contacts are sought: a contact found rules out a
    // separation along the others, and the face's normal is the answer wanted for a box lying on
    // a surface (the one the edge adjustment makes of the general test's too). Without a contact
    // they decide between apart and the general test.
    int order[3] = {0, 1, 2};
    std::sort(order, order + 3, [&](int a, int b) { return std::fabs(n[a]) > std::fabs(n[b]); });
    auto edgeAxes = [&](int axes) {
        for (int j = 0; j < axes; ++j)
            for (int i = 0, k = order[j]; i < 3; ++i) {
                btVector3 unit(0, 0, 0);
                unit[k] = 1;
                btVector3 a = e[i].cross(unit);
                btScalar len2 = a.length2();
                if (len2 < 1e-10f * e[i].length2()) continue;  // parallel
                a /= std::sqrt(len2);
                btScalar p0 = a.dot(v[0]), p1 = a.dot(v[1]), p2 = a.dot(v[2]);
                btScalar rb = half.x() * std::fabs(a.x()) + half.y() * std::fabs(a.y()) + half.z() * std::fabs(a.z());
                btScalar o = Overlap(std::min({p0, p1, p2}), std::max({p0, p1, p2}), rb);
                if (o < -threshold) return false;
                best = std::min(best, o);
            }
        return true;
    };
    const bool touching = faceOverlap <= threshold;
    if (!touching) {
        if (!edgeAxes(3)) return Contact::Apart;
        if (faceOverlap > best * kTieShare + kTieSlack) return Contact::Other;
    } else if (faceOverlap > best * kTieShare + kTieSlack) {
        return Contact::Other;  // a box axis: a triangle corner in a side of the box
    } else if (!edgeAxes(1)) {
        return Contact::Apart;  // the neighbour of a triangle under the box, beside it in the plane
    }

    // Face-on: the corners of the box near the plane whose foot lies inside the triangle...
    const btVector3 c[3] = {e[0].cross(n), e[1].cross(n), e[2].cross(n)};  // point out of the edges
    const btScalar slack[3] = {kEdgeSlack * c[0].length(), kEdgeSlack * c[1].length(), kEdgeSlack * c[2].length()};
    for (int i = 0; i < 8; ++i) {
        btVector3 corner((i & 1) ? half.x() : -half.x(), (i & 2) ? half.y() : -half.y(), (i & 4) ? half.z() : -half.z());
        btScalar d = n.dot(corner) - q;
        if (d > threshold) continue;
        btVector3 foot = corner - n * d;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) inside = c[k].dot(foot - v[k]) <= slack[k];
        if (!inside) continue;
        points[count] = box * foot;
        depths[count] = d;
        ++count;
    }
    // ...and the triangle's corners under the box (a triangle smaller than the box's face): where
    // the line from the corner along the normal enters the box. With four corners of a box's face
    // inside, the triangle spans the face and none of its corners lie under it (only one face is
    // this near, unless the box is thinner than the threshold).
    const bool spanned = count >= 4 && r > threshold;
    for (int k = 0; k < 3 && !spanned && count < 8; ++k) {
        btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
        for (int a = 0; a < 3; ++a) {
            if (std::fabs(n[a]) < 1e-9f) {
                if (std::fabs(v[k][a]) > half[a]) enter = BT_LARGE_FLOAT;  // passes beside the box
                continue;
            }
            btScalar s0 = (-half[a] - v[k][a]) / n[a], s1 = (half[a] - v[k][a]) / n[a];
            enter = std::max(enter, std::min(s0, s1));
            leave = std::min(leave, std::max(s0, s1));
        }
        if (enter > leave || enter > threshold) continue;
        points[count] = box * v[k];
        depths[count] = enter;
        ++count;
    }
    normal = box.getBasis() * n;
    if (count > 0) return Contact::FaceOn;
    if (touching && !edgeAxes(3)) return Contact::Apart;
    return Contact::Other;
}

BoxTriangleCollision::BoxTriangleCollision(const btCollisionAlgorithmConstructionInfo& ci, btCollisionAlgorithmCreateFunc* fallback)
    : btCollisionAlgorithm(ci), ci_(ci), fallbackFunc_(fallback) {}

BoxTriangleCollision::~BoxTriangleCollision() {
    if (fallback_) {
        fallback_->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(fallback_);
    }
}

void BoxTriangleCollision::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                            const btDispatcherInfo& info, btManifoldResult* result) {
    const bool boxFirst = body0->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    const btCollisionObjectWrapper* boxWrap = boxFirst ? body0 : body1;
    const btCollisionObjectWrapper* triWrap = boxFirst ? body1 : body0;
    auto* boxShape = static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    auto* triShape = static_cast<const btTriangleShape*>(triWrap->getCollisionShape());
    btPersistentManifold* manifold = result->getPersistentManifold();
    if (!manifold) return;
    const btTransform& t = triWrap->getWorldTransform();
    const btVector3 tri[3] = {t * triShape->m_vertices1[0], t * triShape->m_vertices1[1], t * triShape->m_vertices1[2]};
    const btScalar threshold = manifold->getContactBreakingThreshold();
    btVector3 points[8], normal;
    btScalar depths[8];
    int count = 0;
    // The test takes the box's surface at its extents (its margin is inside) and the triangle's at
    // its face: a triangle with a margin of its own is left to Bullet.
    Contact contact = triShape->getMargin() > 0 ? Contact::Other
                                                : Classify(boxShape->getHalfExtentsWithMargin(), boxWrap->getWorldTransform(), tri,
                                                           threshold, points, normal, depths, count);
    if (contact == Contact::Apart) return;
    if (contact == Contact::FaceOn) {
        // Points and normals are given on the manifold's second body, the normal towards the first.
        const bool boxIsFirst = manifold->getBody0() == boxWrap->getCollisionObject();
        for (int i = 0; i < count; ++i) {
            if (boxIsFirst)
                result->addContactPoint(normal, points[i], depths[i]);
            else
                result->addContactPoint(-normal, points[i] + normal * depths[i], depths[i]);
        }
        return;
    }
    if (!fallback_) {
        btCollisionAlgorithmConstructionInfo ci = ci_;
        ci.m_manifold = manifold;
        fallback_ = fallbackFunc_->CreateCollisionAlgorithm(ci, body0, body1);
    }
    fallback_->processCollision(body0, body1, info, result);
}

btCollisionAlgorithm* BoxTriangleCollision::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                                                  const btCollisionObjectWrapper*,
                                                                                  const btCollisionObjectWrapper*) {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(BoxTriangleCollision));
    return new (memory) BoxTriangleCollision(ci, fallback);
}

}  // namespace Kestrel::Engine
