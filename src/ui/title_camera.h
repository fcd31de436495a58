// The camera behind the title menus: flies forward at a constant speed and turns, at a limited
// rate, toward the look-ahead point of the lane its tracker follows. When the tracker has no lane,
// or its look-ahead point has reached the lane's end, the nearest lane around takes over.
#pragma once

#include "platform/base/math.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Traffic { class TrafficPathTracker; }

namespace Kestrel {

class TitleCamera : public Engine::Component {
public:
    float speed = 0;   // m/s forward (scene data)
    float height = 0;  // m of the aim point above the lane's look-ahead point, along world up (scene data)
    // Share of last frame's orientation blended into the aim: 0.5 halves every new aim change,
    // which with the turn limit makes lane changes drift rather than snap.
    float rotationFeedbackFactor = 0.5f;
    float maxRotationDegreePerSecond = 20.0f;  // degrees/s: a slow, calm pan
    Engine::Vec3 offset;                       // m, aim-point offset in the camera's own axes (scene data)
    Engine::Ref<Corvid::Traffic::TrafficPathTracker> tracker;  // same object, found before the first frame
    Engine::Quat lastRotation;  // the orientation at the end of the previous frame

    // Lanes with a collider within this distance are candidates for the next lane; the nearest
    // lane origin among them wins.
    static constexpr float kLaneSearchRadius = 20.0f;  // m

protected:
    void OnStart() override;
    void OnAfterFrame() override;

private:
    void PickNearestLane();
};

}  // namespace Kestrel
