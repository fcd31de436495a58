// One drive in one game mode: a rolling start and a count-down, then the mode's rules on the
// distance driven and the time elapsed, then the result into the profile's records. Retry and
// back-to-title save first; so do the application being paused and quitting.
#pragma once

#include <cstdint>

#include "core/game_mode.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine { class Rigidbody; }
namespace Corvid::Vehicle { class CarController; }

namespace Kestrel {

class Player;
class CarTiltController;
class AutomaticTransmission;
class MainGameUI;
class InputStateShadow;

class GameManager : public Engine::Component {
public:
    // Set in the game scene; all are expected to be present.
    Engine::Ref<Player> player;
    Engine::Ref<CarTiltController> controller;
    Engine::Ref<Corvid::Vehicle::CarController> carInterface;
    Engine::Ref<AutomaticTransmission> AT;
    Engine::Ref<Engine::Rigidbody> carBody;
    Engine::Ref<MainGameUI> ui;
    Engine::Ref<InputStateShadow> inputStateShadow;

    float totalTrip() const { return totalTrip_; }    // metres driven in this drive
    float targetTrip() const { return targetTrip_; }  // metres; 0 without a distance target
    float totalTime() const { return totalTime_; }    // seconds driven in this drive
    float targetTime() const { return targetTime_; }  // seconds; 0 without a time limit
    GameState state() const { return state_; }
    float timeLeft() const { return targetTime_ - totalTime_; }
    float remainDistance() const { return targetTrip_ - totalTrip_; }

    // The mode of the current or next drive; survives scene loads.
    static GameMode gameMode() { return gameMode_; }
    static void set_gameMode(GameMode mode) { gameMode_ = mode; }

    void Retry();
    void BackToTitle();

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void NextTarget();
    Engine::Sequence StartSequenceCoroutine();
    Engine::Sequence OnFinish();

    float totalTrip_ = 0;
    float targetTrip_ = 0;
    float totalTime_ = 0;
    float targetTime_ = 0;
    GameState state_ = GameState::NotStarted;
    std::int32_t step_ = 0;  // arcade targets issued so far
    static inline GameMode gameMode_ = GameMode::FreeRoam;
};

}  // namespace Kestrel
