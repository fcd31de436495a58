#include "platform/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/game_object.h"

namespace Kestrel::Engine {

namespace {

// Below this contact speed (m/s) slip is measured against it instead of the true speed, so slip
// stays finite at standstill; the low-speed cap does the holding there.
constexpr float kLowSpeed = 1.0f;
// Share of the body's per-wheel mass that the low-speed cap may stop in one step. Below 1 because
// roll and pitch make the body lighter at a contact than its mass alone says.
constexpr float kHoldShare = 0.5f;
// Bump stop past full compression, relative to the spring.
constexpr float kBumpStopStiffness = 10.0f;
constexpr float kRadPerSecToRpm = 60.0f / (2.0f * kPi);

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

}  // namespace

// ---------------------------------------------------------------- friction curve

float WheelFrictionCurve::Evaluate(float slip) const {
    float s = std::fabs(slip);
    float value;
    if (extremumSlip > 0 && s < extremumSlip) {
        float t = s / extremumSlip;
        value = extremumValue * t * (2.0f - t);
    } else if (s < asymptoteSlip && asymptoteSlip > extremumSlip) {
        float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0f - 2.0f * t);
    } else {
        value = s >= asymptoteSlip ? asymptoteValue : extremumValue;
    }
    return value * stiffness;
}

float WheelFrictionCurve::Slope(float slip) const {
    float s = std::fabs(slip);
    float slope = 0;
    if (extremumSlip > 0 && s < extremumSlip) {
        float t = s / extremumSlip;
        slope = extremumValue * (2.0f - 2.0f * t) / extremumSlip;
    } else if (s < asymptoteSlip && asymptoteSlip > extremumSlip) {
        float w = asymptoteSlip - extremumSlip;
        float t = (s - extremumSlip) / w;
        slope = (asymptoteValue - extremumValue) * 6.0f * t * (1.0f - t) / w;
    }
    return slope * stiffness;
}

// ---------------------------------------------------------------- lifecycle

WheelCollider::WheelCollider() = default;

WheelCollider::~WheelCollider() {
    if (world_) world_->RemoveStepListener(this);
}

void WheelCollider::OnEnable() {
    world_ = &PhysicsWorld::Of(runtime());
    world_->AddStepListener(this);
    suspensionLength_ = suspensionDistance;
    world_->WheelSetChanged();
}

void WheelCollider::OnDisable() {
    if (world_) {
        world_->RemoveStepListener(this);
        world_->WheelSetChanged();
    }
    world_ = nullptr;
    grounded_ = false;
}

void WheelCollider::ConfigureVehicleSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
    speedThreshold_ = speedThreshold;
    stepsBelow_ = std::max(stepsBelow, 1);
    stepsAbove_ = std::max(stepsAbove, 1);
}

Rigidbody* WheelCollider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

int WheelCollider::CountWheels(Rigidbody& body) const {
    const unsigned version = world_ ? world_->wheelSetVersion() : 0u;
    if (world_ && countedVersion_ == version && countedBody_ == &body) return wheelCount_;
    int n = 0;
    for (WheelCollider* w : body.gameObject().GetComponentsInChildren<WheelCollider>())
        if (w->enabled() && w->attachedRigidbody() == &body) ++n;
    countedVersion_ = version;
    countedBody_ = &body;
    wheelCount_ = std::max(n, 1);
    return wheelCount_;
}

// ---------------------------------------------------------------- outputs

float WheelCollider::rpm() const { return angularVelocity_ * kRadPerSecToRpm; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    position = t.TransformPoint(center) - t.up() * suspensionLength_;
    rotation = t.rotation() * AngleAxis(steerAngle, Vec3::Up()) * AngleAxis(spinAngle_, Vec3::Right());
}

// ---------------------------------------------------------------- the step

void WheelCollider::StepInAir(float dt, int substeps) {
    const float inertia = std::max(0.5f * mass * radius * radius, 1e-4f);
    const float h = dt / static_cast<float>(substeps);
    for (int i = 0; i < substeps; ++i) {
        float w = (angularVelocity_ + h * motorTorque / inertia) / (1.0f + h * std::max(wheelDampingRate, 0.0f) / inertia);
        float stop = std::max(brakeTorque, 0.0f) * h / inertia;
        angularVelocity_ = std::fabs(w) <= stop ? 0.0f : w - Sign(w) * stop;
    }
}

// The ground under the wheel this step, in the contact's own frame.
struct WheelCollider::GroundContact {
    Vec3 normal, forward, side;  // ground normal; the tyre's heading along the ground, and its right
    Vec3 groundVelocity;         // of what the wheel stands on, at the contact
    Rigidbody* other;            // that body, when it is one (a moving road piece, a car)
    float vLong, vLat;           // m/s of the contact along and across the tyre
    float vRef;                  // m/s that slips are measured against: the rolling speed, at least kLowSpeed
    float holdPerSpeed;          // N per m/s of slip that stops the per-wheel share of the body in one step
};

// What the tyre hands the body this step, averaged over the sub-steps.
struct WheelCollider::TyreForces {
    float fx, fy;      // N along and across the tyre
    float slipRatio;   // at the last sub-step
    float slipAngle;   // rad
};

void WheelCollider::BeforeStep(float dt) {
    if (dt <= 0) return;
    Rigidbody* body = attachedRigidbody();
    if (!body || !isActiveAndEnabled()) {
        grounded_ = false;
        return;
    }
    const Transform& t = transform();
    const Vec3 up = t.up();
    const Vec3 mount = t.TransformPoint(center);
    const float speed = body->velocity().Length();
    const int substeps = speed < speedThreshold_ ? stepsBelow_ : stepsAbove_;

    int mask = layerMask & ~(1 << body->gameObject().layer);
    RaycastHit ray;
    const float reach = suspensionDistance + radius;
    grounded_ = world_ && world_->Raycast(mount, -up, reach, ray, mask);

    if (!grounded_) {
        suspensionLength_ = suspensionDistance;
        StepInAir(dt, substeps);
        spinAngle_ = std::fmod(spinAngle_ + angularVelocity_ * dt * kRad2Deg, 360.0f);
        return;
    }

    const int wheels = CountWheels(*body);
    const GroundContact ground = ContactWith(*body, ray, up, wheels, dt);
    const float fz = SuspensionForce(*body, ray, ground, up, mount, wheels);
    const TyreForces tyre = TyreForcesOver(ground, fz, dt, substeps);
    spinAngle_ = std::fmod(spinAngle_ + angularVelocity_ * dt * kRad2Deg, 360.0f);
    ApplyForces(*body, ray, ground, fz, tyre, up);
}

WheelCollider::GroundContact WheelCollider::ContactWith(const Rigidbody& body, const RaycastHit& ray, Vec3 up,
                                                        int wheels, float dt) const {
    GroundContact c{};
    c.other = ray.rigidbody;
    if (c.other && c.other != &body) c.groundVelocity = c.other->GetPointVelocity(ray.point);
    c.normal = ray.normal;
    const Vec3 heading = AngleAxis(steerAngle, up) * transform().forward();
    c.forward = ProjectOnPlane(heading, c.normal).Normalized();
    if (c.forward == Vec3::Zero()) c.forward = ProjectOnPlane(transform().forward(), c.normal).Normalized();
    c.side = Cross(c.normal, c.forward).Normalized();
    const Vec3 contactVelocity = body.GetPointVelocity(ray.point) - c.groundVelocity;
    c.vLong = Dot(contactVelocity, c.forward);
    c.vLat = Dot(contactVelocity, c.side);
    c.vRef = std::max(std::fabs(c.vLong), kLowSpeed);
    const float holdMass = kHoldShare * body.mass() / static_cast<float>(wheels);
    c.holdPerSpeed = holdMass / dt;
    return c;
}

float WheelCollider::SuspensionForce(const Rigidbody& body, const RaycastHit& ray, const GroundContact& ground,
                                     Vec3 up, Vec3 mount, int wheels) {
    const float travel = suspensionDistance + radius - ray.distance;  // may exceed the travel
    const float x = Clamp(travel, 0.0f, suspensionDistance);
    suspensionLength_ = suspensionDistance - x;
    // Rate of change of the ray's length: only motion toward the ground counts, so a slightly
    // pitched body at speed does not feel its forward speed as compression.
    const float alongNormal = std::max(Dot(up, ray.normal), 0.1f);
    const float compressionSpeed = -Dot(body.GetPointVelocity(mount) - ground.groundVelocity, ray.normal) / alongNormal;
    const float weight = body.mass() * world_->gravity().Length() / static_cast<float>(wheels);
    const JointSpring& s = suspensionSpring;
    float fz = weight + s.spring * (x - s.targetPosition * suspensionDistance) + s.damper * compressionSpeed;
    if (travel > suspensionDistance) fz += kBumpStopStiffness * s.spring * (travel - suspensionDistance);
    return std::max(fz, 0.0f);
}

WheelCollider::TyreForces WheelCollider::TyreForcesOver(const GroundContact& c, float fz, float dt, int substeps) {
    // Lateral: no internal state, one evaluation per step.
    TyreForces out{};
    out.slipAngle = std::atan(c.vLat / c.vRef);
    const float fy = -Sign(c.vLat) * std::min(fz * sidewaysFriction.Evaluate(out.slipAngle), std::fabs(c.vLat) * c.holdPerSpeed);
    const float fxMax = std::max(fz * forwardFriction.extremumValue * forwardFriction.stiffness, 1e-3f);
    const float fyMax = std::max(fz * sidewaysFriction.extremumValue * sidewaysFriction.stiffness, 1e-3f);

    // Longitudinal, sub-stepped with the wheel's spin.
    const float inertia = std::max(0.5f * mass * radius * radius, 1e-4f);
    const float h = dt / static_cast<float>(substeps);
    const float damping = std::max(wheelDampingRate, 0.0f);
    const float brake = std::max(brakeTorque, 0.0f);
    float sumFx = 0, sumFy = 0;
    for (int i = 0; i < substeps; ++i) {
        const float slipVelocity = angularVelocity_ * radius - c.vLong;
        out.slipRatio = slipVelocity / c.vRef;
        // Force and its slope per rad/s of spin, from the curve or from the low-speed cap.
        float curveForce = fz * forwardFriction.Evaluate(out.slipRatio);
        float capForce = std::fabs(slipVelocity) * c.holdPerSpeed;
        float fx, slope;
        if (curveForce <= capForce) {
            fx = Sign(out.slipRatio) * curveForce;
            slope = fz * forwardFriction.Slope(out.slipRatio) * radius / c.vRef;
        } else {
            fx = Sign(slipVelocity) * capForce;
            slope = c.holdPerSpeed * radius;
        }
        float fyi = fy;
        const float q = (fx / fxMax) * (fx / fxMax) + (fy / fyMax) * (fy / fyMax);
        if (q > 1.0f) {
            const float scale = 1.0f / std::sqrt(q);
            fx *= scale;
            fyi *= scale;
            slope *= scale;
        }
        // Semi-implicit: the tyre and the damping pull harder the further the spin moves.
        const float torque = motorTorque - fx * radius - damping * angularVelocity_;
        const float stiff = 1.0f + h * (std::max(slope, 0.0f) * radius + damping) / inertia;
        float w = angularVelocity_ + h * torque / inertia / stiff;
        const float stop = brake * h / inertia;
        angularVelocity_ = std::fabs(w) <= stop ? 0.0f : w - Sign(w) * stop;
        sumFx += fx;
        sumFy += fyi;
    }
    out.fx = sumFx / static_cast<float>(substeps);
    out.fy = sumFy / static_cast<float>(substeps);
    return out;
}

void WheelCollider::ApplyForces(Rigidbody& body, const RaycastHit& ray, const GroundContact& ground, float fz,
                                const TyreForces& tyre, Vec3 up) {
    const Vec3 at = ray.point + up * forceAppPointDistance;
    // The spring pushes along the ground normal, not the body's tilted up: a pitched body on flat
    // ground would otherwise roll itself along.
    const Vec3 total = ground.normal * fz + ground.forward * tyre.fx + ground.side * tyre.fy;
    body.AddForceAtPosition(total, at);
    if (ground.other && ground.other != &body && !ground.other->isKinematic()) ground.other->AddForceAtPosition(-total, ray.point);

    hit_.point = ray.point;
    hit_.normal = ground.normal;
    hit_.forwardDir = ground.forward;
    hit_.sidewaysDir = ground.side;
    hit_.force = fz;
    hit_.forwardSlip = tyre.slipRatio;
    hit_.sidewaysSlip = tyre.slipAngle;
    hit_.collider = ray.collider;
}

}  // namespace Kestrel::Engine
