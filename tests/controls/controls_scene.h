// The progress scene (car, Player, checkpoints) with the touch controls, the pedal highlight and
// the chase camera wired as the game scene wires them, and a scripted input source.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "../routing/progress_scene.h"
#include "controls/car_tilt_controller.h"
#include "controls/input_state_shadow.h"
#include "controls/vehicle_camera.h"
#include "platform/runtime/camera.h"
#include "platform/runtime/drop_shadow.h"
#include "platform/runtime/input.h"

namespace Kestrel::ControlsTesting {

using Engine::Vec3;

// Applies what a test queued for the next frame, after the frame's edges were cleared.
struct ScriptedInput : Engine::InputSource {
    std::vector<std::function<void(Engine::Input&)>> next;
    void Poll(Engine::Input& input) override {
        for (auto& f : next) f(input);
        next.clear();
    }
};

struct ControlsScene : RoutingTesting::ProgressScene {
    ScriptedInput* input = nullptr;
    CarTiltController* tilt = nullptr;
    InputStateShadow* shadow = nullptr;
    Corvid::Vehicle::VehicleCamera* camera = nullptr;
    Engine::DropShadow* gasShadow = nullptr;
    Engine::DropShadow* brakeShadow = nullptr;

    explicit ControlsScene(bool withProgram = false, bool subjectiveOption = false)
        : ProgressScene(RoutingTesting::Row(), withProgram) {
        if (withProgram) Program::global()->saveData().options.subjectiveCamera = subjectiveOption;
        auto source = std::make_unique<ScriptedInput>();
        input = source.get();
        runtime->SetInputSource(std::move(source));
        runtime->input().SetScreenSize(1080, 1920);
        runtime->Build([&] {
            Engine::GameObject& cam = runtime->CreateObject("GameCamera");
            cam.AddComponent<Engine::Camera>();
            camera = &cam.AddComponent<Corvid::Vehicle::VehicleCamera>();
            camera->target = &body;
            Engine::GameObject& gas = runtime->CreateObject("GasButton");
            gasShadow = &gas.AddComponent<Engine::DropShadow>();
            Engine::GameObject& brake = runtime->CreateObject("BrakeButton");
            brakeShadow = &brake.AddComponent<Engine::DropShadow>();
            Engine::GameObject& controls = runtime->CreateObject("Controls");
            tilt = &controls.AddComponent<CarTiltController>();
            tilt->controller = &controller;
            tilt->player = &player;
            tilt->vehicleCamera = camera;
            shadow = &controls.AddComponent<InputStateShadow>();
            shadow->controller = &controller;
            shadow->gas = gasShadow;
            shadow->brake = brakeShadow;
        });
    }

    void Queue(std::function<void(Engine::Input&)> f) { input->next.push_back(std::move(f)); }
    void Frame(float dt = RoutingTesting::kStep) { runtime->Frame(dt); }
    void Tilt(float x) {
        Queue([x](Engine::Input& in) { in.SetAcceleration({x, 0, -1}); });
        Frame();
    }
    // A touch from `from` to `to` held for `frames` frames of `dt` before it is lifted.
    void Swipe(Vec3 from, Vec3 to, int frames = 3, float dt = 0.05f) {
        Queue([from](Engine::Input& in) { in.SetPointer(true, from); });
        for (int i = 0; i < frames; ++i) Frame(dt);
        Queue([to](Engine::Input& in) { in.SetPointer(false, to); });
        Frame(dt);
    }
};

}  // namespace Kestrel::ControlsTesting
