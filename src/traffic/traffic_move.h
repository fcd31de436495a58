// Drives one traffic car as a single rigid body: its velocity is set every physics step to a
// wanted speed along its heading, the heading turns at a limited rate toward the path tracker's
// target point, it slows for what is ahead, finds its next lane by itself, and becomes a wreck
// after a hard hit or a lost lane.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/runtime/component.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "traffic/traffic_path_tracker.h"

namespace Kestrel {

class TrafficMove : public Engine::Component {
public:
    float maxSpeed = 20.0f;               // m/s with a free road
    float minSpeed = 5.0f;                // m/s with an obstacle 1 m or less ahead
    float gravityMultiplier = 3.0f;       // total gravity as a multiple of the world's
    Engine::Vec3 centerOfMassOffset;      // m, added once to the computed centre of mass
    float maxAngularVelocity = 0.5f;      // rad/s while in service
    Engine::Vec3 inertiaTensorMultiplier; // component-wise, applied once
    float rotationFeedbackFactor = 0.15f; // share of the previous wanted rotation
    float maxRotationDegree = 20.0f;      // deg/s
    float invincibleTime = 0.5f;          // s of active time without the weaker hit rules

    bool isDead() const { return isDead_; }
    void set_isDead(bool dead) { isDead_ = dead; }
    float timer = 0;           // active seconds since creation, kept across services
    int32_t missingCount = 0;  // physics steps in a row without a lane
    Engine::Ref<Corvid::Traffic::TrafficPathTracker> tracker;
    Engine::Ref<Engine::Rigidbody> rigidbody;
    Engine::Quat lastRotation;

    void SetPath(Corvid::Traffic::TrafficPath& trafficPath, float currentProgressDistance);

    // Told by the pool when it puts the car into service. Far from the player (beyond sight of any
    // detail and of any contact), a car with a lane runs along it at the height the road would hold
    // it at, without the road's contacts; it still meets other cars. Wrecks always lie on the road.
    void KeepDistanceFrom(Engine::GameObject* player) { player_ = player; }
    bool distant() const { return distant_; }
    bool offRoad() const { return offRoad_; }  // running along its lane without the road now

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnContactBegin(const Engine::Collision& collision) override;
    void OnContactStay(const Engine::Collision& collision) override;

private:
    struct Candidate {
        Corvid::Traffic::TrafficPath* lane;
        float distance;
    };
    void CacheLayers();
    void FindNextLane();
    // 0 with a free road ahead, 1 with an obstacle 1 m or less ahead.
    float ObstacleBlend() const;
    void SetOffRoad(bool offRoad);
    // Whether the car stands on its lane, its origin within `maxHeightGap` of it; keeps the lane's
    // point and direction at the progress for OffRoadVelocity.
    bool StandsOnLane(float maxHeightGap);
    // A distant car's velocity for this step at the wanted pace v.
    Engine::Vec3 OffRoadVelocity(Engine::Quat r, float v, float step, Engine::Vec3 gravity) const;

    bool isDead_ = false;
    Engine::Ref<Engine::GameObject> player_;
    bool distant_ = false, offRoad_ = false;
    int clearSteps_ = 0;  // physics steps in a row with nothing ahead
    Engine::Vec3 laneAt_, laneAlong_;  // the lane at the progress, this step
    bool layersCached_ = false;
    int trafficLayer_ = -1, roadLayer_ = -1, roadRailLayer_ = -1;
    int obstacleMask_ = 0, everythingMask_ = -1, roadMask_ = 0;
    std::vector<Candidate> candidates_;  // kept to spare an allocation per search
    // The runtime's physics world, looked up once: it lives as long as the runtime.
    mutable Engine::PhysicsWorld* physics_ = nullptr;
    Engine::PhysicsWorld& Physics() const {
        if (!physics_) physics_ = &Engine::PhysicsWorld::Of(runtime());
        return *physics_;
    }
};

}  // namespace Kestrel
