/*
 * Each frame measures speed from the distance moved, uses it to place the look-ahead points, and
 * then advances the progress. The look-ahead therefore works from the progress reached in the
 * previous frame.
 */
#include "traffic/traffic_path_tracker.h"

#include "platform/runtime/runtime.h"
#include "platform/runtime/transform.h"

namespace Corvid::Traffic {

bool TrafficPathTracker::finished() const { return progressDistance_ >= path_->length() - 0.05f; }

bool TrafficPathTracker::targetFinished() const {
    return progressDistance_ + lookAheadForTargetOffset + speed * lookAheadForTargetFactor >= path_->length() - 0.05f;
}

void TrafficPathTracker::ResetState() {
    path_ = nullptr;
    progressDistance_ = 0;
}

void TrafficPathTracker::OnStart() { lastPosition = transform().position(); }

void TrafficPathTracker::OnFrame() {
    TrafficPath* lane = path_.get();
    if (!lane) return;
    const Vec3 position = transform().position();
    const float dt = runtime().time().deltaTime;
    // A frame of zero length keeps the last speed instead of dividing by zero.
    if (dt > 0) speed = Engine::Distance(lastPosition, position) / dt;
    // At progress 30 and speed 20, the default settings take the target point at 37 and the
    // direction at 44.
    lane->GetPathPoints(progressDistance_ + lookAheadForTargetOffset + speed * lookAheadForTargetFactor,
                        progressDistance_ + lookAheadForSpeedOffset + speed * lookAheadForSpeedFactor, targetPointPosition_,
                        targetPointDirection_);
    Vec3 at, along;
    lane->GetPathPose(progressDistance_, at, along);
    // Points from the object back to the lane, so a negative dot product with the lane's direction
    // means the object is ahead.
    const Vec3 gap = at - position;
    // Close half the gap to an object ahead; never step back toward one behind.
    if (Engine::Dot(gap, along) < 0) progressDistance_ += gap.Length() * 0.5f;
    lastPosition = position;
}

}  // namespace Corvid::Traffic
