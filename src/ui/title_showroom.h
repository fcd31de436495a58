// The player's car on a turntable in the title scene, for the pages that change it (the car setup
// and the paint shop): the camera's flight pauses, the car stands on the road a little ahead,
// turning slowly, and the camera swings round to look at it from eye level; hiding it swings the
// camera back to where its flight paused and the flight goes on from there. The car's paint is
// the body-paint materials, so a colour change shows at once.
//
// Framing follows the screen's shape: in landscape the car sits in the right half (the page is on
// the left), in portrait in the upper part (the page is at the bottom); the camera stands back as
// far as the narrower side needs to hold the whole car. The swing runs on unscaled time, as menus do.
#pragma once

#include "platform/base/math.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"
#include "platform/ui/ui_types.h"

namespace Kestrel::Engine { class Camera; }
namespace Corvid::Traffic { class TrafficPathTracker; }

namespace Kestrel {

class TitleCamera;

class TitleShowroom : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> car;  // the car's look, inactive until shown
    Engine::Ref<Engine::Camera> camera;   // on the object that flies (TitleCamera and its tracker)
    int roadLayerMask = -1;               // what the car is set down on

    float turnRate = 20.0f;      // degrees/s: a full turn in 18 s, slow enough to judge the paint
    float placeAhead = 18.0f;    // m along the flight's lane: on the road, just in front of the view
    float eyeHeight = 1.5f;      // m above the road: a person standing beside a low car
    float aimHeight = 0.55f;     // m: the middle of the car's flank
    float carRadius = 2.6f;      // m: half the car's length and a little, so a turning car always fits
    float minDistance = 5.5f;    // m: nearer, the lens distorts the car
    float swingTime = 0.8f;      // s (unscaled): quick, but the eye follows where the view went
    // Where the car's middle sits on screen, in -1..1 of the view (x right, y up), and the share of
    // the half view it may fill across.
    Engine::Vec2 landscapeSpot{0.5f, 0.05f};
    float landscapeFill = 0.36f;
    Engine::Vec2 portraitSpot{0.0f, 0.32f};
    float portraitFill = 0.8f;

    void Show();
    void Hide();
    bool shown() const { return state_ == State::ToCar || state_ == State::AtCar; }
    // The camera has arrived at the car (shown) or back at its flight (hidden).
    bool settled() const { return state_ == State::AtCar || state_ == State::Flying; }

protected:
    void OnAfterFrame() override;

private:
    enum class State { Flying, ToCar, AtCar, ToFlight };
    void PlaceCar();
    void SetFlying(bool flying);
    // The camera's pose that shows the car for this screen.
    void ViewPose(Engine::Vec3& position, Engine::Quat& rotation) const;

    State state_ = State::Flying;
    float blend_ = 0;  // 0: the flight's pose, 1: the view of the car
    Engine::Vec3 flightPosition_, carPosition_, viewFrom_;
    Engine::Quat flightRotation_;
};

}  // namespace Kestrel
