#include "ui/main_game_ui.h"

#include "controls/car_tilt_controller.h"
#include "platform/runtime/runtime.h"

namespace Kestrel {

Engine::Sequence MainGameUI::StartCountDown() {
    countText_ = "3";
    co_await Engine::Wait(1.0f);
    countText_ = "2";
    co_await Engine::Wait(1.0f);
    countText_ = "1";
    co_await Engine::Wait(1.0f);
    countText_ = "GO!";
    co_await Engine::Wait(0.5f);
    countText_.clear();
    canPause = true;
}

void MainGameUI::OnTimeExtended() { ++timeExtensions_; }

void MainGameUI::OnPauseButtonClicked() {
    if (!canPause) return;
    runtime().time().timeScale = 0;
    if (CarTiltController* c = controller.get()) c->set_enabled(false);
}

// The driving widgets come back here once the HUD has them; time waits for OnExitFromPause.
void MainGameUI::OnResumeButtonClicked() {}

void MainGameUI::OnExitFromPause() {
    runtime().time().timeScale = 1;
    if (CarTiltController* c = controller.get()) c->set_enabled(true);
}

void MainGameUI::OnFinish() {
    canPause = false;
    finishShown_ = true;
}

}  // namespace Kestrel
