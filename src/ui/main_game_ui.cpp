/*
 * Runs the display during a drive. OnStart shows the panel of the chosen mode, OnFrame copies
 * speed, gear and the session's values into the texts, and sequences time the countdown, the time
 * extension and the result screen. canPause links them: the countdown sets it at its end, OnFinish
 * clears it, and the pause button obeys it. Leaving the pause menu takes two calls,
 * OnResumeButtonClicked for the panels and OnExitFromPause for the clock and the controls.
 */
#include "ui/main_game_ui.h"

#include <utility>

#include "controls/car_tilt_controller.h"
#include "core/game_manager.h"
#include "core/program.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/runtime.h"
#include "platform/text/format.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/widget_animation.h"
#include "presentation/background_music.h"
#include "ui/time_formatter.h"
#include "vehicle/drivetrain.h"

namespace Kestrel {

namespace {

using Engine::GameObject;
using Engine::Ref;
using Engine::Text;

// One metre per second is 3600 m in an hour, hence 3.6 km/h.
constexpr float kKmhPerMetrePerSecond = 3.6f;
constexpr float kMphPerMetrePerSecond = 2.2369f;

// The sequences' steps, in seconds of game time.
constexpr float kCountStep = 1.0f;          // "3", "2", "1" each
constexpr float kGoShown = 0.5f;            // "GO!"
constexpr float kBannerShown = 1.0f;        // the time-extended banner
constexpr float kNextTargetShown = 1.5f;    // "Next: ..."
constexpr float kTimeLeftShown = 1.5f;      // "Time: ..." follows the time left
constexpr float kFinishBannerShown = 2.0f;  // before the result lines
constexpr float kResultLabelShown = 0.5f;   // before the value
constexpr float kResultShown = 1.5f;        // before the retry and back-to-title buttons

// Widgets a scene leaves out (a test's small scene) are simply not shown.
void SetActive(const Ref<GameObject>& object, bool active) {
    if (GameObject* o = object.get()) o->SetActive(active);
}
void SetActive(const Ref<Text>& text, bool active) {
    if (Text* t = text.get()) t->gameObject().SetActive(active);
}
void SetText(const Ref<Text>& text, std::string value) {
    if (Text* t = text.get()) t->set_text(std::move(value));
}

// Null when the text is missing or has no animation; Play accepts that, so callers need not test.
Engine::WidgetAnimation* AnimationOf(const Ref<Text>& text) {
    Text* t = text.get();
    return t ? t->GetComponent<Engine::WidgetAnimation>() : nullptr;
}
void Play(Engine::WidgetAnimation* animation) {
    if (animation) animation->Play();
}
void PlayAnimation(const Ref<Text>& text) { Play(AnimationOf(text)); }

// Once, overlapping whatever plays, through the interface-sound volume.
void PlaySound(const std::shared_ptr<Engine::AudioClip>& clip) {
    if (SoundEffects* se = SoundEffects::global()) se->Play(clip);
}

// Read from the saved options at each call, so a changed unit shows on the next frame. Without a
// program the display uses km/h.
bool UseMph() {
    Program* program = Program::global();
    return program && program->saveData().options.useMph;
}

std::string Kilometres(float metres) { return Engine::Format("{0:f1} km", metres / 1000.0f); }

}  // namespace

// ---------------------------------------------------------------- readouts

std::string MainGameUI::SpeedText(float metresPerSecond, bool useMph) {
    // The conversion comes before rounding: 27.8 m/s is 100.08 and shows "100 km/h", or 62.19 and
    // shows "62 mph".
    if (useMph) return Engine::Format("{0} mph", Engine::RoundToInt(metresPerSecond * kMphPerMetrePerSecond));
    return Engine::Format("{0} km/h", Engine::RoundToInt(metresPerSecond * kKmhPerMetrePerSecond));
}

std::string MainGameUI::GearText(int g) {
    // Forward gears show their number, 0 is "N" and any negative value is "R".
    if (g > 0) return Engine::Format("{0}", g);
    return g == 0 ? "N" : "R";
}

std::string MainGameUI::RemainingDistanceText(float d) {
    // From 1000 m up the distance is in kilometres with one decimal, so 1000 gives "1.0 km"; below
    // that it is in whole metres, so 640.4 gives "640 m".
    if (d >= 1000.0f) return Kilometres(d);
    return Engine::Format("{0} m", Engine::RoundToInt(d));
}

void MainGameUI::OnStart() {
    // Hidden here whatever state the scene stored them in; the sequences and the pause button show
    // them when their time comes.
    SetActive(count, false);
    SetActive(timeExtended, false);
    SetActive(timeExtended2, false);
    SetActive(finish, false);
    SetActive(pausedUI, false);

    // A mode belongs to at most one of the four groups, so at most one panel is switched on and
    // the others are switched off.
    const GameMode mode = GameManager::gameMode();
    const bool runFor = mode == GameMode::RunFor1Minutes || mode == GameMode::RunFor3Minutes || mode == GameMode::RunFor5Minutes;
    const bool runDistance = mode == GameMode::Run5km || mode == GameMode::Run10km || mode == GameMode::Run30km;
    SetActive(freeRoamUI, mode == GameMode::FreeRoam);
    SetActive(arcadeUI, mode == GameMode::Arcade);
    SetActive(runForUI, runFor);
    SetActive(runDistanceUI, runDistance);

    Program* program = Program::global();
    // The swap option exchanges the places of the two pedals, not what they do. It is applied once
    // per start, since a second swap would undo it.
    if (program && program->saveData().options.swap && gas && brake) {
        auto* g = gas->GetComponent<Engine::RectTransform>();
        auto* b = brake->GetComponent<Engine::RectTransform>();
        if (g && b) {
            Engine::RectTransform::SwapPlacement(*g, *b);  // widgets: their places on the canvas
        } else {
            // Used when either pedal has no RectTransform. The gas position is kept aside because
            // the next line overwrites it.
            const Engine::Vec3 at = gas->transform().position();
            gas->transform().set_position(brake->transform().position());
            brake->transform().set_position(at);
        }
    }
    SetActive(whileGame, true);
}

void MainGameUI::OnFrame() {
    if (Engine::Rigidbody* b = body.get()) SetText(speed, SpeedText(b->velocity().Length(), UseMph()));
    if (Corvid::Vehicle::Drivetrain* d = drivetrain.get()) SetText(gear, GearText(d->gear()));
    GameManager* m = manager.get();
    // Speed and gear need no session, so they are updated before this test.
    if (!m) return;
    // Before the start and after the finish the session's values show as they stand.
    switch (GameManager::gameMode()) {
        case GameMode::FreeRoam: SetText(freeTotal, Kilometres(m->totalTrip())); break;
        case GameMode::Arcade:
            SetText(arcadeRemain, RemainingDistanceText(m->remainDistance()));
            SetText(arcadeTime, Engine::Format("{0:f1}", m->timeLeft()));
            SetText(arcadeTotal, Kilometres(m->totalTrip()));
            break;
        case GameMode::RunFor1Minutes:
        case GameMode::RunFor3Minutes:
        case GameMode::RunFor5Minutes:
            SetText(runForTime, Engine::Format("{0:f1}", m->timeLeft()));
            SetText(runForTotal, Kilometres(m->totalTrip()));
            break;
        case GameMode::Run5km:
        case GameMode::Run10km:
        case GameMode::Run30km:
            SetText(runDistanceRemain, RemainingDistanceText(m->remainDistance()));
            SetText(runDistanceTime, TimeFormatter::Format(m->totalTime()));
            break;
    }
}

// ---------------------------------------------------------------- sequences

Engine::Sequence MainGameUI::StartCountDown() {
    // Looked up once, since the same text shows all the figures and the "GO!".
    Engine::WidgetAnimation* animation = AnimationOf(count);
    const char* figures[] = {"3", "2", "1"};
    // Three figures of 1 s each and 0.5 s of "GO!" bring the whole countdown to 3.5 s.
    for (const char* figure : figures) {
        SetActive(count, true);
        SetText(count, figure);
        Play(animation);
        PlaySound(countSE);
        co_await Engine::Wait(kCountStep);
    }
    SetActive(count, true);
    SetText(count, "GO!");
    Play(animation);
    PlaySound(goSE);
    co_await Engine::Wait(kGoShown);
    SetActive(count, false);
    // Pausing is possible only from here on, so the pause menu cannot open over the countdown.
    canPause = true;
}

void MainGameUI::OnTimeExtended() { StartSequence(TimeExtendedSequence()); }

// A second extension during this one runs beside it on the same widgets, as the session allows.
Engine::Sequence MainGameUI::TimeExtendedSequence() {
    // Read before the first wait, because the car drives on while the banner is up. If 2000 m
    // remain now, the text a second later still says "Next: 2.0 km", the distance at the moment of
    // the extension.
    const float d = manager ? manager->remainDistance() : 0.0f;  // to the target just raised
    SetActive(timeExtended, true);
    PlayAnimation(timeExtended);
    PlaySound(timeExtendedSE);
    co_await Engine::Wait(kBannerShown);

    SetActive(timeExtended, false);
    SetActive(timeExtended2, true);
    SetText(timeExtended2, "Next: " + RemainingDistanceText(d));
    PlayAnimation(timeExtended2);
    co_await Engine::Wait(kNextTargetShown);

    // The text is rewritten every frame so that it follows the clock. Game time is added up to 1.5
    // s, which with the 1 s banner and the 1.5 s target makes 4 s in all.
    for (float timer = 0; timer < kTimeLeftShown;) {
        SetText(timeExtended2, Engine::Format("Time: {0:f1}", manager ? manager->timeLeft() : 0.0f));
        timer += runtime().time().deltaTime;
        co_await Engine::NextFrame();
    }
    SetActive(timeExtended2, false);
}

void MainGameUI::OnFinish() {
    // Cleared before the sequence starts, so that the pause menu cannot come up over the results.
    canPause = false;
    StartSequence(FinishSequence());
}

Engine::Sequence MainGameUI::FinishSequence() {
    // The parts of the result screen are hidden as their parent is shown, so that each can appear
    // at its own step: banner, mode name, result, then the buttons.
    SetActive(whileGame, false);
    SetActive(finish, true);
    SetActive(finishText, false);
    SetActive(resultLabel, false);
    SetActive(result, false);
    SetActive(exitDialog, false);
    SetActive(finishText, true);
    PlayAnimation(finishText);
    PlaySound(finishSE);
    co_await Engine::Wait(kFinishBannerShown);

    // Read once after the banner and kept, so the heading and the kind of result shown below
    // belong to the same mode.
    const GameMode mode = GameManager::gameMode();
    SetActive(resultLabel, true);
    SetText(resultLabel, std::string(GameModeName(mode)));
    PlayAnimation(resultLabel);
    PlaySound(resultPopUpSE);
    co_await Engine::Wait(kResultLabelShown);

    SetActive(result, true);
    // Modes with a time limit show the distance covered, modes with a set distance show the time
    // taken. Without a manager the text keeps what it held.
    if (GameManager* m = manager.get()) {
        switch (mode) {
            case GameMode::Arcade:
            case GameMode::RunFor1Minutes:
            case GameMode::RunFor3Minutes:
            case GameMode::RunFor5Minutes:
                // The distance as it stands, not rounded to whole metres.
                SetText(result, Engine::Format("{0} m", m->totalTrip()));
                break;
            case GameMode::Run5km:
            case GameMode::Run10km:
            case GameMode::Run30km: SetText(result, TimeFormatter::Format(m->totalTime())); break;
            case GameMode::FreeRoam: break;  // a free run never finishes
        }
    }
    PlayAnimation(result);
    PlaySound(resultPopUpSE);
    co_await Engine::Wait(kResultShown);

    // The buttons come last, 2.0 + 0.5 + 1.5 = 4 s of game time after the finish.
    SetActive(exitDialog, true);
}

// ---------------------------------------------------------------- pause menu and ways out

void MainGameUI::OnPauseButtonClicked() {
    if (!canPause) return;
    // Stops game time, and with it the waits of sequences still running, such as a time-extended
    // banner; they go on once the scale is 1 again.
    runtime().time().timeScale = 0;
    // The car's controller is switched off as well, and OnExitFromPause must switch it on again.
    if (CarTiltController* c = controller.get()) c->set_enabled(false);
    SetActive(whileGame, false);
    SetActive(pausedUI, true);
    if (SoundEffects* se = SoundEffects::global()) se->PlayCancelSE();
}

// Changes only the panels and plays the sound. Game time stays stopped until OnExitFromPause runs.
void MainGameUI::OnResumeButtonClicked() {
    SetActive(whileGame, true);
    SetActive(pausedUI, false);
    if (SoundEffects* se = SoundEffects::global()) se->PlayAcceptSE();
}

// Undoes the two effects of pausing that reach beyond this display. The time scale belongs to the
// runtime, so without this call everything that follows game time would stand still.
void MainGameUI::OnExitFromPause() {
    runtime().time().timeScale = 1;
    if (CarTiltController* c = controller.get()) c->set_enabled(true);
}

// This and OnBackToMainMenuButtonClicked need manager to be set, while the readouts in OnFrame do
// without it.
void MainGameUI::OnRetryButtonClicked() {
    if (SoundEffects* se = SoundEffects::global()) se->PlayAcceptSE();
    manager->Retry();
}

void MainGameUI::OnBackToMainMenuButtonClicked() {
    if (SoundEffects* se = SoundEffects::global()) se->PlayCancelSE();
    manager->BackToTitle();
}

}  // namespace Kestrel
