// Follows one lane for the object it sits on: measures the object's speed every frame, keeps a
// progress distance along the lane that never moves backward, and places a target point and a
// target direction a speed-dependent distance ahead.
#pragma once

#include "platform/base/math.h"
#include "platform/runtime/component.h"
#include "traffic/traffic_path.h"

namespace Corvid::Traffic {

class TrafficPathTracker : public Engine::Component {
public:
    float lookAheadForTargetOffset = 5.0f;  // m
    float lookAheadForTargetFactor = 0.1f;  // s (× speed)
    float lookAheadForSpeedOffset = 10.0f;  // m
    float lookAheadForSpeedFactor = 0.2f;   // s (× speed)

    TrafficPath* path() const { return path_.get(); }
    void set_path(TrafficPath* p) { path_ = p; }
    float progressDistance() const { return progressDistance_; }
    void set_progressDistance(float d) { progressDistance_ = d; }
    Vec3 targetPointPosition() const { return targetPointPosition_; }
    Vec3 targetPointDirection() const { return targetPointDirection_; }
    // Both need a path; callers test for a missing path first.
    bool finished() const;
    bool targetFinished() const;

    Vec3 lastPosition;
    float speed = 0;  // m/s, measured

    void ResetState();

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    Engine::Ref<TrafficPath> path_;
    float progressDistance_ = 0;
    Vec3 targetPointPosition_, targetPointDirection_;
};

}  // namespace Corvid::Traffic
