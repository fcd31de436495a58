// The in-game HUD: every frame the car's speed and gear and the panel of the game mode (distance
// left, time left, distance driven, elapsed time); three timed sequences run for the session (the
// count-down before the start, the arcade's time extension, the finish and result display); and
// the pause menu with its ways out. Every sound goes once through the interface-sound source of
// the global SoundEffects, so the options' sound volume applies.
//
// The widgets are set in the game scene (content/game_hud.cpp lays them out). Texts go through
// the composite formatter: "{0} km/h", "{0:f1} km", "Time: {0:f1}" and so on, rounded values to
// the nearest integer with halves to the even neighbour.
//
// The pause: OnPauseButtonClicked stops game time (time scale 0) and the controls and shows the
// menu; OnResumeButtonClicked only shows the driving widgets again; OnExitFromPause alone gives
// time and controls back. The menu's wiring calls OnExitFromPause whenever the menu is left, by
// resume and also before a retry or a return to the title, so the next scene never starts frozen.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {
class AudioClip;
class GameObject;
class Rigidbody;
class Text;
}  // namespace Kestrel::Engine
namespace Corvid::Vehicle { class Drivetrain; }

namespace Kestrel {

class CarTiltController;
class GameManager;

class MainGameUI : public Engine::Component {
public:
    Engine::Ref<Engine::Rigidbody> body;                 // the player car's: source of the speed
    Engine::Ref<Corvid::Vehicle::Drivetrain> drivetrain;  // source of the gear
    Engine::Ref<GameManager> manager;                    // the running session
    Engine::Ref<CarTiltController> controller;           // the player's controls: off while paused
    Engine::Ref<Engine::GameObject> whileGame;           // panel shown while driving
    Engine::Ref<Engine::Text> speed;
    Engine::Ref<Engine::Text> gear;
    Engine::Ref<Engine::GameObject> brake;  // the on-screen pedal buttons
    Engine::Ref<Engine::GameObject> gas;
    Engine::Ref<Engine::GameObject> arcadeUI;
    Engine::Ref<Engine::Text> arcadeRemain;
    Engine::Ref<Engine::Text> arcadeTime;
    Engine::Ref<Engine::Text> arcadeTotal;
    Engine::Ref<Engine::GameObject> runForUI;
    Engine::Ref<Engine::Text> runForTime;
    Engine::Ref<Engine::Text> runForTotal;
    Engine::Ref<Engine::GameObject> runDistanceUI;
    Engine::Ref<Engine::Text> runDistanceRemain;
    Engine::Ref<Engine::Text> runDistanceTime;
    Engine::Ref<Engine::GameObject> freeRoamUI;
    Engine::Ref<Engine::Text> freeTotal;
    Engine::Ref<Engine::GameObject> finish;  // the finish and result panel
    Engine::Ref<Engine::Text> finishText;    // texts with an animation
    Engine::Ref<Engine::Text> resultLabel;
    Engine::Ref<Engine::Text> result;
    Engine::Ref<Engine::GameObject> exitDialog;  // retry and back to title, after the result
    Engine::Ref<Engine::GameObject> pausedUI;    // the pause menu
    Engine::Ref<Engine::Text> count;             // texts with an animation
    Engine::Ref<Engine::Text> timeExtended;
    Engine::Ref<Engine::Text> timeExtended2;
    std::shared_ptr<Engine::AudioClip> countSE;  // "3", "2", "1"
    std::shared_ptr<Engine::AudioClip> goSE;
    std::shared_ptr<Engine::AudioClip> timeExtendedSE;
    std::shared_ptr<Engine::AudioClip> finishSE;
    std::shared_ptr<Engine::AudioClip> resultPopUpSE;  // each result line
    // Whether the pause button acts: false until the count-down ends, false again from the finish.
    bool canPause = false;

    // "3", "2" and "1" a second each, then "GO!" for half a second; then pausing is allowed.
    Engine::Sequence StartCountDown();
    // The new target and time limit are already set when this is called.
    void OnTimeExtended();
    void OnFinish();

    void OnPauseButtonClicked();
    void OnResumeButtonClicked();
    void OnExitFromPause();
    void OnRetryButtonClicked();
    void OnBackToMainMenuButtonClicked();

    // ---- the readouts' texts
    // "{0} km/h" of metres per second × 3.6, or "{0} mph" of × 2.2369, rounded.
    static std::string SpeedText(float metresPerSecond, bool useMph);
    // The gear's number, "N" for neutral, "R" for reverse.
    static std::string GearText(int gear);
    // "{0:f1} km" of d / 1000 from 1000 m on, else "{0} m" of d rounded.
    static std::string RemainingDistanceText(float metres);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    Engine::Sequence TimeExtendedSequence();
    Engine::Sequence FinishSequence();
};

}  // namespace Kestrel
