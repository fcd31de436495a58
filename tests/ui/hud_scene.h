// The game's HUD as the game scene lays it out (Content::BuildGameHud), over the real player car
// and touch controls, with the keyboard path and a profile for the options; no session (tests that
// need one boot the game, see main_game_ui_session_test.cpp).
#pragma once

#include "../controls/controls_scene.h"
#include "content/game_hud.h"
#include "controls/device_controls.h"
#include "controls/game_bindings.h"
#include "core/game_manager.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layer.h"
#include "ui/main_game_ui.h"
#include "vehicle/drivetrain.h"

namespace Kestrel::HudTesting {

struct HudOptions {
    GameMode mode = GameMode::Run5km;
    bool swap = false;
    bool useMph = false;
};

struct HudScene : ControlsTesting::ControlsScene {
    DeviceControls* keys = nullptr;
    MainGameUI* ui = nullptr;
    Engine::UiLayer& layer = Engine::UiLayer::Of(*runtime);

    explicit HudScene(HudOptions o = {}) : ControlsScene(/*withProgram=*/true) {
        GameManager::set_gameMode(o.mode);
        Program::global()->saveData().options.swap = o.swap;
        Program::global()->saveData().options.useMph = o.useMph;
        runtime->input().SetBindings(DefaultBindings());
        layer.SetScreen(1280, 720);
        runtime->Build([&] {
            keys = &runtime->CreateObject("Keys").AddComponent<DeviceControls>();
            keys->controls = tilt;
            ui = &Content::BuildGameHud(*runtime->activeScene(), {*tilt, *keys, *shadow});
            ui->body = &body;
            ui->drivetrain = car->GetComponent<Corvid::Vehicle::Drivetrain>();
            ui->controller = tilt;
            keys->hud = ui;
        });
        Frame(0.0f);  // the set-up
    }
    bool Shown(const char* path) { return layer.FindWidget(path) != nullptr; }
    std::string TextOf(const Engine::Ref<Engine::Text>& t) const { return t ? t->text() : "(none)"; }
    Engine::UiRect RectOf(const char* path) {
        auto r = layer.WidgetRect(path);
        EXPECT_TRUE(r) << path << " is not shown";
        return r.value_or(Engine::UiRect{});
    }
};

}  // namespace Kestrel::HudTesting
