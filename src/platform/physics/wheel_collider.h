// The vehicle wheel: a ray-cast suspension with a slip-curve tyre, integrated ahead of every
// physics step and applied to the car's body as forces at the contact.
//
// Frame: the wheel object's axes (a child of the body); the suspension runs along -up from the
// mount point M = TransformPoint(center). The tyre heading is forward turned by steerAngle (degrees,
// positive right) about up, projected onto the ground plane; sideways = Cross(normal, heading).
//
// Suspension (N). A ray from M along -up over suspensionDistance + radius finds the ground at
// distance d. Compression x = clamp(suspensionDistance + radius - d, 0, suspensionDistance) (m),
// compression speed v_x = -dot(v_body(M) - v_ground, n) / dot(up, n) (m/s), n the ground normal.
//   F_susp = max(0, W + spring * (x - targetPosition * suspensionDistance) + damper * v_x)
// W = body mass * |g| / wheel count is the static share of weight, so a car on its wheels rests at
// targetPosition of the travel; spring in N/m, damper in N*s/m. Past full compression a bump stop
// ten times as stiff takes over. The force acts along the ground normal.
//
// Tyre (N). With contact-patch velocity (v_long, v_lat) relative to the ground, wheel spin w
// (rad/s) and V = max(|v_long|, kLowSpeed):
//   forwardSlip   k = (w * radius - v_long) / V          slip ratio, positive when driving
//   sidewaysSlip  a = atan(v_lat / V)                    slip angle in radians, positive sliding right
//   F_long = sign(k) * F_z * mu_f(|k|),  F_lat = -sign(a) * F_z * mu_s(|a|),  F_z = F_susp
// mu(s) = stiffness * curve(s): from 0 rising as e*t*(2-t), t = s/extremumSlip, to
// (extremumSlip, extremumValue), a smooth step down to (asymptoteSlip, asymptoteValue), then flat.
// Both forces together stay inside the ellipse (F_long/F_long,max)^2 + (F_lat/F_lat,max)^2 <= 1.
//
// Low speed. A slip curve alone is stiff near standstill (force per m/s of slip grows as 1/V) and
// would make a parked car jitter or creep. Each force is therefore also capped by the force that
// would cancel its slip velocity within one physics step for this wheel's share of the body,
//   |F| <= |slip velocity| * m_share / dt,  m_share = 0.5 * body mass / wheel count,
// which behaves as static friction: a parked car is held, not vibrated.
//
// Wheel spin (sub-stepped). I = 0.5 * mass * radius^2 (kg*m^2). Each physics step is split into
// n sub-steps (stepsBelow under speedThreshold m/s of body speed, stepsAbove over it); per sub-step h
//   I * dw/dt = motorTorque - F_long * radius - wheelDampingRate * w
// solved semi-implicitly (the tyre's and the damping's slopes are taken into the denominator), then
// brakeTorque (N*m) acts as Coulomb friction: it stops the wheel within the sub-step if it can,
// and never reverses it. The body velocity is held over the sub-steps; the mean tyre force is
// applied once per physics step at contact + up * forceAppPointDistance.
#pragma once

#include "platform/base/math.h"
#include "platform/physics/physics_world.h"
#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class Collider;
class Rigidbody;

// Friction coefficient as a function of slip: a rise to an extremum, a fall to an asymptote.
struct WheelFrictionCurve {
    float extremumSlip = 0.2f;    // slip of the peak; 0.2 slip ratio / 0.2 rad is a road tyre's limit
    float extremumValue = 1.0f;   // friction coefficient at the peak (dry asphalt)
    float asymptoteSlip = 0.6f;   // slip from which the tyre is fully sliding
    float asymptoteValue = 0.7f;  // sliding friction coefficient, below the peak as rubber is
    float stiffness = 1.0f;       // multiplies the whole curve (grip of the surface, tuning)

    // The coefficient at `slip` (its magnitude is used) and its slope d(value)/d|slip|.
    float Evaluate(float slip) const;
    float Slope(float slip) const;
};

struct JointSpring {
    float spring = 35000.0f;       // N/m; about 10 rad/s natural frequency for 350 kg per wheel
    float damper = 4500.0f;        // N*s/m; about two thirds of critical for the same
    float targetPosition = 0.5f;   // 0 fully extended .. 1 fully compressed: where the weight rests
};

struct WheelHit {
    Vec3 point;                    // contact, world space
    Vec3 normal;                   // ground normal
    Vec3 forwardDir;               // tyre heading along the ground
    Vec3 sidewaysDir;              // to the right of the heading, along the ground
    float force = 0;               // suspension force, N
    float forwardSlip = 0;         // slip ratio
    float sidewaysSlip = 0;        // slip angle, radians
    Collider* collider = nullptr;  // what the wheel stands on
};

class WheelCollider : public Component, private PhysicsWorld::StepListener {
public:
    WheelCollider();
    ~WheelCollider() override;

    // ---- configuration
    float radius = 0.35f;                // m; a passenger-car wheel
    float mass = 20.0f;                  // kg; wheel and tyre, sets the spin inertia
    float suspensionDistance = 0.2f;     // m of travel below the mount point
    Vec3 center;                         // mount point, in the wheel object's local space
    float forceAppPointDistance = 0.0f;  // m above the contact where forces act; higher rolls less
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction{0.15f, 1.0f, 0.5f, 0.8f, 1.0f};  // lateral peak near 8.5 degrees
    // Layers the suspension ray can hit (-1: all). The layer of the car's own body is always left
    // out, so the ray never finds the car itself.
    int layerMask = -1;

    // ---- inputs, read every physics step
    float motorTorque = 0;       // N*m, positive drives forward
    float brakeTorque = 0;       // N*m, not negative
    float steerAngle = 0;        // degrees about up, positive right
    float wheelDampingRate = 0.25f;  // N*m per rad/s of spin; a little bearing and tyre loss

    // Sub-steps of the wheel integration per physics step, chosen by the body's speed (m/s).
    void ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

    // ---- outputs, of the last physics step
    float rpm() const;  // signed, positive rolling forward
    bool isGrounded() const { return grounded_; }
    bool GetGroundHit(WheelHit& hit) const;
    // Pose of the visible wheel: mount point moved down by the suspension, steered and spun.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    Rigidbody* attachedRigidbody() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    // One physics step of the wheel, in its order: the ray, then on the ground the contact's
    // frame, the suspension's force, the tyre's forces with the spin sub-stepped, and applying them.
    struct GroundContact;
    struct TyreForces;
    void BeforeStep(float dt) override;
    void StepInAir(float dt, int substeps);
    GroundContact ContactWith(const Rigidbody& body, const RaycastHit& ray, Vec3 up, int wheels, float dt) const;
    float SuspensionForce(const Rigidbody& body, const RaycastHit& ray, const GroundContact& ground, Vec3 up, Vec3 mount,
                          int wheels);
    TyreForces TyreForcesOver(const GroundContact& ground, float fz, float dt, int substeps);
    void ApplyForces(Rigidbody& body, const RaycastHit& ray, const GroundContact& ground, float fz,
                     const TyreForces& tyre, Vec3 up);
    // Wheels sharing the body's weight; counted again only after a wheel anywhere was enabled or
    // disabled, since walking the car's hierarchy every step is a measurable share of a step.
    int CountWheels(Rigidbody& body) const;
    mutable unsigned countedVersion_ = ~0u;
    mutable const Rigidbody* countedBody_ = nullptr;
    mutable int wheelCount_ = 1;

    PhysicsWorld* world_ = nullptr;
    float speedThreshold_ = 1.0f;
    int stepsBelow_ = 20;
    int stepsAbove_ = 50;

    float angularVelocity_ = 0;   // rad/s
    float spinAngle_ = 0;         // degrees, for the pose
    float suspensionLength_ = 0;  // m from the mount point to the wheel centre
    bool grounded_ = false;
    WheelHit hit_;
};

}  // namespace Kestrel::Engine
