#include "ui/main_game_ui.h"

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

void MainGameUI::OnFinish() {
    canPause = false;
    finishShown_ = true;
}

}  // namespace Kestrel
