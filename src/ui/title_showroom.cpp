/*
 * Swings a camera between its paused flight and a view of a parked car. Show and Hide only pick
 * the direction through state_; OnAfterFrame moves blend_ between 0 and 1 and writes the camera's
 * pose from it. One end of the blend is the flight pose saved by Show, the other comes from
 * ViewPose, worked out anew each frame so that it follows the window's shape. The flight and its
 * tracker stay disabled until blend_ is back at 0 and the saved pose is restored.
 */
#include "ui/title_showroom.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui_layer.h"
#include "traffic/traffic_path.h"
#include "traffic/traffic_path_tracker.h"
#include "ui/title_camera.h"

namespace Kestrel {

using Engine::Quat;
using Engine::Vec3;

namespace {

constexpr float kPi = 3.14159265f;
// Smooth start and stop of the swing.
float Ease(float t) { return t * t * (3 - 2 * t); }
Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

}  // namespace

void TitleShowroom::SetFlying(bool flying) {
    if (!camera) return;
    Engine::GameObject& object = camera->gameObject();
    if (auto* flight = object.GetComponent<TitleCamera>()) {
        flight->set_enabled(flying);
        // The flight turns on from the orientation it paused in, not from a stale one.
        if (flying) flight->lastRotation = object.transform().rotation();
    }
    if (auto* tracker = object.GetComponent<Corvid::Traffic::TrafficPathTracker>()) {
        tracker->set_enabled(flying);
        if (flying) tracker->lastPosition = object.transform().position();
    }
}

void TitleShowroom::Show() {
    if (!camera || !car) return;
    // Saves the pose and places the car only when coming from the flight. A Show during the swing
    // back keeps the saved pose, the car and blend_, so the camera turns round from where it is.
    if (state_ == State::Flying) {
        flightPosition_ = camera->transform().position();
        flightRotation_ = camera->transform().rotation();
        SetFlying(false);
        // Reads flightPosition_ and flightRotation_, so they must be saved before this.
        PlaceCar();
        car->SetActive(true);
        blend_ = 0;
    }
    if (state_ != State::AtCar) state_ = State::ToCar;
}

void TitleShowroom::Hide() {
    // Without effect in Flying and ToFlight, so it may be called repeatedly.
    if (state_ == State::ToCar || state_ == State::AtCar) state_ = State::ToFlight;
}

// On the lane the flight follows, a little ahead, set down on the road.
void TitleShowroom::PlaceCar() {
    Vec3 position = flightPosition_ + Flat(flightRotation_ * Vec3::Forward()).Normalized() * placeAhead;
    Vec3 heading = Flat(flightRotation_ * Vec3::Forward()).Normalized();
    if (auto* tracker = camera->gameObject().GetComponent<Corvid::Traffic::TrafficPathTracker>(); tracker && tracker->path()) {
        const Corvid::Traffic::TrafficPath& lane = *tracker->path();
        // Stops at the lane's end: with 95 m done on a 100 m lane, 95 + 18 is cut to 100.
        const float s = std::min(tracker->progressDistance() + placeAhead, lane.length());
        position = lane.GetPathPosition(s);
        heading = Flat(lane.GetPathDirection(s)).Normalized();
    }
    Engine::RaycastHit hit;
    constexpr float kAbove = 6.0f, kDown = 30.0f;  // m: from over a lane's height down past the deck
    if (Engine::PhysicsWorld::Of(runtime()).Raycast(position + Vec3::Up() * kAbove, Vec3{0, -1, 0}, kDown, hit, roadLayerMask))
        position = hit.point;
    carPosition_ = position;
    // The camera looks from the side it came from.
    viewFrom_ = Flat(flightPosition_ - carPosition_).Normalized();
    // Straight below the camera the car has no horizontal direction toward it; the view is then
    // from behind, against the heading.
    if (viewFrom_ == Vec3::Zero()) viewFrom_ = heading * -1.0f;
    // Its front three-quarters toward the camera first.
    car->transform().SetPositionAndRotation(carPosition_, Engine::LookRotation(viewFrom_) * Engine::AngleAxis(-40.0f, Vec3::Up()));
}

void TitleShowroom::ViewPose(Vec3& position, Quat& rotation) const {
    Engine::UiLayer& ui = Engine::UiLayer::Of(runtime());
    const float aspect = static_cast<float>(ui.width()) / static_cast<float>(std::max(ui.height(), 1));
    const float tanV = std::tan(camera->fieldOfView * 0.5f * kPi / 180.0f);
    const float tanH = tanV * aspect;
    const bool portrait = aspect < 1.0f;
    const Engine::Vec2 spot = portrait ? portraitSpot : landscapeSpot;
    const float fill = portrait ? portraitFill : landscapeFill;
    // The largest of three lower bounds wins. With a 60 degree view at 16:9, tanV is 0.577 and
    // tanH 1.026, so the default landscape values give 5.5, 7.04 and 5.63 m: the camera stands
    // 7.04 m back.
    const float distance = std::max({minDistance, carRadius / (fill * tanH), carRadius / (0.8f * tanV)});

    const Vec3 centre = carPosition_ + Vec3::Up() * aimHeight;
    position = centre + viewFrom_ * distance + Vec3::Up() * (eyeHeight - aimHeight);
    const Vec3 forward = (centre - position).Normalized();
    const Vec3 right = Engine::Cross(Vec3::Up(), forward).Normalized();
    const Vec3 up = Engine::Cross(forward, right);
    // Aim beside the car by as much as puts it at its spot on the screen.
    const Vec3 aim = centre - right * (spot.x * distance * tanH) - up * (spot.y * distance * tanV);
    rotation = Engine::LookRotation(aim - position, Vec3::Up());
}

void TitleShowroom::OnAfterFrame() {
    if (state_ == State::Flying || !camera || !car) return;
    const float dt = runtime().time().unscaledDeltaTime;
    car->transform().Rotate(Engine::AngleAxis(turnRate * dt, Vec3::Up()));

    // A swingTime of zero or less finishes the swing in one frame.
    const float step = swingTime > 0 ? dt / swingTime : 1.0f;
    // The state test comes first in each condition, so blend_ moves only in its own direction and
    // rests in AtCar. A Hide at blend_ 0.5 needs only half of swingTime to get back.
    if (state_ == State::ToCar && (blend_ = std::min(1.0f, blend_ + step)) >= 1) state_ = State::AtCar;
    if (state_ == State::ToFlight && (blend_ = std::max(0.0f, blend_ - step)) <= 0) {
        camera->transform().SetPositionAndRotation(flightPosition_, flightRotation_);
        car->SetActive(false);
        state_ = State::Flying;
        SetFlying(true);
        return;
    }
    Vec3 viewPosition;
    Quat viewRotation;
    ViewPose(viewPosition, viewRotation);
    const float t = Ease(blend_);
    camera->transform().SetPositionAndRotation(Engine::Lerp(flightPosition_, viewPosition, t),
                                               Engine::Slerp(flightRotation_, viewRotation, t));
}

}  // namespace Kestrel
