// What a contact or trigger callback is told (see Component::OnContactBegin and friends).
#pragma once

#include <vector>

#include "platform/base/math.h"

namespace Kestrel::Engine {

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint {
    Vec3 point;             // world space
    Vec3 normal;            // unit, pointing from the other body toward the receiving one
    float separation = 0;   // negative while penetrating, metres
    float impulse = 0;      // normal impulse applied at this point in the last step, N·s
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// One touching pair, as seen from the receiving body.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // the other body, null for static geometry
    GameObject* gameObject = nullptr; // the other collider's object
    Vec3 impulse;                     // total impulse of the last step on the receiver, N·s
    Vec3 relativeVelocity;            // other's velocity minus receiver's at the contacts, m/s
    std::vector<ContactPoint> contacts;
};

}  // namespace Kestrel::Engine
