/*
 * Runs a drive as a small state machine: a start sequence holds the controls off through the
 * count-down and then sets the state to On, OnFrame adds up distance and time only in that state,
 * and the finish sequence leaves it. Targets and totals are running values that the mode's rule
 * compares each frame. The mode is static and is read again at each decision, so it has to stay
 * unchanged during a drive.
 */
#include "core/game_manager.h"

#include <cmath>

#include "controls/car_tilt_controller.h"
#include "controls/input_state_shadow.h"
#include "core/program.h"
#include "core/scene_loader.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/runtime.h"
#include "presentation/background_music.h"
#include "routing/player.h"
#include "ui/main_game_ui.h"
#include "vehicle/automatic_transmission.h"
#include "vehicle/car_controller.h"

namespace Kestrel {

namespace {
constexpr float kRollingStartSpeed = 10.0f;  // m/s, 36 km/h
constexpr float kRollingStartGas = 0.3f;
constexpr int kRollingStartGear = 2;
constexpr float kPauseBeforeCountDown = 0.5f;  // s
constexpr float kResultMusicDelay = 0.5f;      // s
constexpr float kTimeExtension = 50.0f;        // s per arcade target
}  // namespace

void GameManager::NextTarget() {
    // Single precision throughout, the exponent included: the targets are part of the records.
    step_ = step_ + 1;
    // The gaps grow: step 1 adds 500 + 1000, so the first target is 1500 m; step 2 adds about
    // 2035, giving about 3535 m.
    targetTrip_ = (targetTrip_ + 500.0f * std::pow(static_cast<float>(step_), 1.05f)) + 1000.0f;
    targetTime_ = targetTime_ + kTimeExtension;
}

void GameManager::OnStart() { StartSequence(StartSequenceCoroutine()); }

Engine::Sequence GameManager::StartSequenceCoroutine() {
    state_ = GameState::NotStarted;
    switch (gameMode_) {
        case GameMode::Arcade: NextTarget(); break;
        case GameMode::RunFor1Minutes: targetTime_ = 60.0f; break;
        case GameMode::RunFor3Minutes: targetTime_ = 180.0f; break;
        case GameMode::RunFor5Minutes: targetTime_ = 300.0f; break;
        case GameMode::Run5km: targetTrip_ = 5000.0f; break;
        case GameMode::Run10km: targetTrip_ = 10000.0f; break;
        case GameMode::Run30km: targetTrip_ = 30000.0f; break;
        case GameMode::FreeRoam: break;
    }
    BackgroundMusic::global()->PlayMainGameBGM();

    // The car rolls on fixed inputs during the count-down; these four switches are turned back on
    // after it, AT only if the options enable it.
    controller->set_enabled(false);
    player->set_measuringDistance(false);
    inputStateShadow->show = false;
    AT->set_enabled(false);
    carInterface->Shift(kRollingStartGear);
    carBody->set_velocity(carBody->transform().forward() * kRollingStartSpeed);
    carInterface->InputGas(kRollingStartGas);

    co_await Engine::Wait(kPauseBeforeCountDown);
    co_await ui->StartCountDown();

    state_ = GameState::On;
    // The rolling-start gas is released before the controller takes over.
    carInterface->InputGas(0.0f);
    controller->set_enabled(true);
    player->set_measuringDistance(true);
    AT->set_enabled(Program::global()->saveData().options.enableAT);
    inputStateShadow->show = true;
}

void GameManager::OnFrame() {
    if (state_ != GameState::On) return;
    totalTrip_ = player->totalDistance();
    // Counted only in the On state, so the count-down costs no time.
    totalTime_ = totalTime_ + runtime().time().deltaTime;

    bool timeRule = false;
    switch (gameMode_) {
        case GameMode::Arcade:
            if (targetTrip_ - totalTrip_ <= 0.0f) {  // reached at equality; one target per frame
                // Done before the time check below: reaching 1500 m in the frame that passes 50 s
                // moves the limit to 100 s, and the drive goes on.
                NextTarget();
                ui->OnTimeExtended();
            }
            timeRule = true;
            break;
        case GameMode::RunFor1Minutes:
        case GameMode::RunFor3Minutes:
        case GameMode::RunFor5Minutes:
            timeRule = true;
            break;
        case GameMode::Run5km:
        case GameMode::Run10km:
        case GameMode::Run30km:
            if (targetTrip_ - totalTrip_ <= 0.0f) StartSequence(OnFinish());
            break;
        case GameMode::FreeRoam:
            break;
    }
    // A time limit is exceeded only when strictly passed.
    if (timeRule && targetTime_ - totalTime_ < 0.0f) StartSequence(OnFinish());
}

Engine::Sequence GameManager::OnFinish() {
    // Once this is set OnFrame returns early, so the rules cannot start a second finish.
    state_ = GameState::Finished;
    BackgroundMusic::global()->Stop();
    ui->OnFinish();

    controller->set_enabled(false);
    carInterface->InputGas(0.0f);
    carInterface->InputBrake(1.0f);
    carInterface->Shift(0);

    bool byDistance = gameMode_ == GameMode::Arcade || gameMode_ == GameMode::RunFor1Minutes ||
                      gameMode_ == GameMode::RunFor3Minutes || gameMode_ == GameMode::RunFor5Minutes;
    // Run5km, Run10km and Run30km record seconds; the arcade and timed modes record metres.
    // FreeRoam has no rule that ends it.
    float value = byDistance ? totalTrip_ : totalTime_;
    Program::global()->saveData().AddRecord(gameMode_, value);
    // Written before the wait, so the record does not depend on the sequence getting past it.
    Program::global()->Save();

    co_await Engine::Wait(kResultMusicDelay);
    BackgroundMusic::global()->PlayResultBGM();
}

// The static mode outlives the scene, so the new drive uses the same one.
void GameManager::Retry() {
    Program::global()->Save();
    SceneLoader::loader()->LoadMainGame();
}

void GameManager::BackToTitle() {
    Program::global()->Save();
    SceneLoader::loader()->LoadTitle();
}

void GameManager::OnApplicationPause(bool paused) {
    if (paused) Program::global()->Save();
}

void GameManager::OnApplicationQuit() { Program::global()->Save(); }

}  // namespace Kestrel
