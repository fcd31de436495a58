// An anti-roll bar between the left and right wheel of one axle: the difference in suspension
// extension, times coefficient, pulls the extended side down and pushes the compressed side up.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {
class Rigidbody;
class WheelCollider;
}  // namespace Kestrel::Engine

namespace Corvid::Vehicle {

namespace Engine = Kestrel::Engine;

class Stabilizer : public Engine::Component {
public:
    Engine::Ref<Engine::WheelCollider> leftWheel;
    Engine::Ref<Engine::WheelCollider> rightWheel;
    float coefficient = 10000.0f;  // N at a full difference in extension
    Engine::Ref<Engine::Rigidbody> rigidbody;  // found on this object at start

protected:
    void OnStart() override;
    void OnPhysicsStep() override;
};

}  // namespace Corvid::Vehicle
