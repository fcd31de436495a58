// The HUD's layout and looks. Canvas units are reference pixels of a 720-pixel-high screen at
// least 960 wide: the canvas scales them so that 960x720 fits, so 16:9 and wider screens get
// their extra width between the corners, 4:3 keeps the same sizes as 16:9, and a portrait phone
// gets three quarters of them (never clipped corners). Driving shows
// only small translucent panels in the corners, so the blended area stays small and the road
// stays in view; the pause menu and the result dim the whole screen behind a centred card.
//
//   top left      the mode panel: label and value rows (time left, distance ...)
//   top right     speed in tabular figures, the gear in amber beside it
//   centre        the count-down figures, the time-extended banner and its lines
//   bottom left   pause and reset buttons (touch), or the key hints across the bottom (keys, pad)
//   bottom right  brake and gas buttons (touch)
//   notices       a save that failed: above the car while driving, under the result after it
#include "content/game_hud.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "content/sound/sound_library.h"
#include "controls/car_tilt_controller.h"
#include "controls/device_controls.h"
#include "controls/input_state_shadow.h"
#include "controls/on_screen_controls.h"
#include "platform/audio/audio_clip.h"
#include "platform/runtime/drop_shadow.h"
#include "platform/ui/back_handler.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_layer.h"
#include "platform/ui/widget_animation.h"
#include "ui/main_game_ui.h"
#include "ui/profile_notices.h"

namespace Kestrel::Content {

namespace {

using Engine::Anchor;
using Engine::Color;
using Engine::GameObject;
using Engine::Text;
using Engine::Vec2;
namespace Ui = Engine::Ui;

// ---- looks
const Color kPanel{0.04f, 0.05f, 0.07f, 0.62f};       // dark glass: reads over sky and road alike
const Color kCard{0.05f, 0.06f, 0.08f, 0.90f};        // the pause and result cards, nearly opaque
const Color kDim{0.0f, 0.0f, 0.0f, 0.42f};            // behind a card: the frozen road stays in view
const Color kLabel{0.70f, 0.75f, 0.82f, 1.0f};        // row labels, quieter than the values
const Color kValue{1.0f, 1.0f, 1.0f, 1.0f};
const Color kAccent{1.0f, 0.76f, 0.29f, 1.0f};        // amber: the gear, the banners, the keys
const Color kTextShadow{0.0f, 0.0f, 0.0f, 0.55f};     // under the big centre texts
constexpr float kCorner = 16;       // panel corner radius
constexpr float kMargin = 24;       // from the screen's edges
constexpr float kRowHeight = 44;    // a mode panel row
constexpr float kPanelPad = 14;     // inside a panel, above the first row
constexpr float kLabelSize = 20;
constexpr float kValueSize = 32;

// ---- the on-screen buttons: thumb-sized on a phone held in landscape (about 14 mm at 400 ppi
// scaled from 1280 units across), the pedals tall enough to rest a thumb on.
constexpr Vec2 kPedalSize{150, 210};
constexpr float kPedalGap = 18;
constexpr Vec2 kRoundButtonSize{96, 96};

// Makes an effect on first use of the clip, in the background from the moment the scene is built,
// so neither start-up nor the first count tick waits for it.
std::shared_ptr<Engine::AudioClip> LazyClip(std::string name, Sound::Clip (*make)()) {
    auto clip = Engine::AudioClip::Lazy(std::move(name), [make] { return Engine::AudioClip::Content(make()); });
    clip->Prepare();
    return clip;
}

// Gives a page or dialog its first focus when it opens, so Enter or pad A acts at once; the ring
// shows it to a keyboard or pad player.
class InitialFocus : public Engine::Component {
public:
    Engine::Ref<Engine::Selectable> target;

protected:
    void OnEnable() override { pending_ = true; }
    // After the frame's activations, so the layer lays the page out before it looks for it.
    void OnFrame() override {
        if (!pending_) return;
        pending_ = false;
        Engine::Selectable* s = target.get();
        if (!s) return;
        Engine::UiLayer& ui = Engine::UiLayer::Of(runtime());
        ui.SetFocus(s);
        const Engine::InputDevice last = runtime().input().lastDevice();
        ui.ShowFocus(last == Engine::InputDevice::Keyboard || last == Engine::InputDevice::Gamepad);
    }

private:
    bool pending_ = false;
};

// A button for thumbs: the keyboard's and pad's focus passes it by (they have keys of their own
// for it), so arrows pressed for gas never light a focus ring on the HUD.
class TouchButton : public Engine::Button {
public:
    bool CanFocus() const override { return false; }
};

Engine::Panel& AddPanel(GameObject& parent, std::string name, Anchor anchor, Vec2 position, Vec2 size, Color color, float corner = kCorner) {
    Engine::Panel& p = Ui::AddPanel(parent, std::move(name), anchor, position, size);
    p.color = color;
    p.cornerRadius = corner;
    return p;
}

Text& AddText(GameObject& parent, std::string name, std::string text, float size, Anchor anchor, Vec2 position, Vec2 extent,
              Color color, Engine::HorizontalAlign align = Engine::HorizontalAlign::Center, bool bold = true) {
    Text& t = Ui::AddText(parent, std::move(name), std::move(text), size, anchor, position, extent);
    t.color = color;
    t.alignment = align;
    t.bold = bold;
    t.wrap = false;
    return t;
}

// A text with the HUD's pop (on game time, so a pause freezes it) and a soft shadow under it.
Text& AddBanner(GameObject& parent, std::string name, std::string text, float size, Vec2 position, Vec2 extent, Color color) {
    Text& t = AddText(parent, std::move(name), std::move(text), size, Anchor::Center, position, extent, color);
    t.gameObject().AddComponent<Engine::WidgetAnimation>();
    Engine::DropShadow& shadow = t.gameObject().AddComponent<Engine::DropShadow>();
    shadow.effectColor = kTextShadow;
    shadow.effectDistance = {0, -3, 0};
    return t;
}

// A mode panel: one row per readout, label on the left, value right-aligned.
struct Row {
    const char* label;
    Engine::Ref<Text>* value;  // the MainGameUI field the row's value widget goes into
    const char* name;
    const char* initial;
};
GameObject& AddModePanel(GameObject& parent, const char* name, std::initializer_list<Row> rows) {
    const float height = kPanelPad * 2 + kRowHeight * static_cast<float>(rows.size());
    // Side by side, not overlapping: the longest label ("REMAINING", 130 units) and the longest
    // value (a 30 km time past ten minutes, "12' 34\" 567", 200 units).
    GameObject& panel = AddPanel(parent, name, Anchor::TopLeft, {kMargin, kMargin}, {364, height}, kPanel).gameObject();
    float y = kPanelPad;
    for (const Row& r : rows) {
        AddText(panel, std::string(r.name) + "Label", r.label, kLabelSize, Anchor::TopLeft, {16, y}, {132, kRowHeight}, kLabel,
                Engine::HorizontalAlign::Left);
        *r.value = &AddText(panel, r.name, r.initial, kValueSize, Anchor::TopRight, {-16, y}, {200, kRowHeight}, kValue,
                            Engine::HorizontalAlign::Right);
        y += kRowHeight;
    }
    return panel;
}

Engine::Button& AddMenuButton(GameObject& parent, std::string name, std::string label, Anchor anchor, Vec2 position, Vec2 size) {
    Engine::Button& b = Ui::AddButton(parent, std::move(name), std::move(label), anchor, position, size);
    b.cornerRadius = 14;
    if (Text* l = Ui::LabelOf(b)) l->fontSize = 26;
    return b;
}

TouchButton& AddTouchButton(GameObject& parent, std::string name, std::string label, float labelSize, Anchor anchor, Vec2 position,
                            Vec2 size, Color tint) {
    GameObject& go = Ui::CreateWidget(parent, std::move(name), anchor, position, size);
    TouchButton& b = go.AddComponent<TouchButton>();
    b.normalColor = tint;
    b.hoverColor = {tint.r * 1.2f, tint.g * 1.2f, tint.b * 1.2f, tint.a};
    b.pressedColor = {tint.r * 0.6f, tint.g * 0.6f, tint.b * 0.6f, 0.85f};
    b.cornerRadius = 22;
    GameObject& l = Ui::CreateWidget(go, "label");
    l.GetComponent<Engine::RectTransform>()->Fill();
    Text& t = l.AddComponent<Text>();
    t.set_text(std::move(label));
    t.fontSize = labelSize;
    t.bold = true;
    t.alignment = Engine::HorizontalAlign::Center;
    t.wrap = false;
    t.color = {1, 1, 1, 0.92f};
    return b;
}

// The pedal highlight: a copy of the button in the pedal's colour, a little below it, while held.
Engine::DropShadow& AddPedalShadow(GameObject& pedal, Color glow) {
    Engine::DropShadow& d = pedal.AddComponent<Engine::DropShadow>();
    d.effectColor = glow;
    d.effectDistance = {0, -7, 0};
    return d;
}

void BuildDriving(GameObject& canvas, MainGameUI& ui, const HudControls& c) {
    GameObject& whileGame = Ui::CreateWidget(canvas, "whileGame");
    whileGame.GetComponent<Engine::RectTransform>()->Fill();
    ui.whileGame = whileGame;

    // The four mode panels share the top-left corner; the set-up shows the mode's own.
    ui.arcadeUI = AddModePanel(whileGame, "arcadeUI",
                               {{"NEXT", &ui.arcadeRemain, "arcadeRemain", "1.5 km"},
                                {"TIME LEFT", &ui.arcadeTime, "arcadeTime", "50.0"},
                                {"DISTANCE", &ui.arcadeTotal, "arcadeTotal", "0.0 km"}});
    ui.runForUI = AddModePanel(whileGame, "runForUI",
                               {{"TIME LEFT", &ui.runForTime, "runForTime", "60.0"},
                                {"DISTANCE", &ui.runForTotal, "runForTotal", "0.0 km"}});
    ui.runDistanceUI = AddModePanel(whileGame, "runDistanceUI",
                                    {{"REMAINING", &ui.runDistanceRemain, "runDistanceRemain", "5.0 km"},
                                     {"TIME", &ui.runDistanceTime, "runDistanceTime", "0' 00\" 000"}});
    ui.freeRoamUI = AddModePanel(whileGame, "freeRoamUI", {{"DISTANCE", &ui.freeTotal, "freeTotal", "0.0 km"}});

    // Speed and gear: the figures are tabular, so the readout never jitters as it counts.
    // Wide enough for "000 km/h" at its size: the fastest car reads 3 figures.
    GameObject& meter = AddPanel(whileGame, "speedometer", Anchor::TopRight, {-kMargin, kMargin}, {420, 96}, kPanel).gameObject();
    ui.speed = &AddText(meter, "speed", "0 km/h", 52, Anchor::Left, {12, 0}, {306, 80}, kValue, Engine::HorizontalAlign::Right);
    ui.gear = &AddText(meter, "gear", "N", 56, Anchor::Right, {-12, 0}, {76, 76}, kAccent);

    // The centre: count-down figures, and the arcade's time extension.
    // Over the horizon, above the car and below the mode panel's three rows (which end 184 units
    // down): the figures' box is as wide as "GO!" and starts below them.
    ui.count = &AddBanner(whileGame, "count", "3", 160, {0, -70}, {420, 200}, kAccent);
    ui.timeExtended = &AddBanner(whileGame, "timeExtended", "TIME EXTENDED!", 72, {0, -100}, {900, 100}, kAccent);
    ui.timeExtended2 = &AddBanner(whileGame, "timeExtended2", "", 48, {0, -100}, {900, 80}, kValue);

    // The touch controls: gas and brake bottom right, pause and reset bottom left.
    const Vec2 gasAt{-kMargin, -kMargin}, brakeAt{-kMargin - kPedalSize.x - kPedalGap, -kMargin};
    TouchButton& gas = AddTouchButton(whileGame, "gas", "GAS", 30, Anchor::BottomRight, gasAt, kPedalSize, {0.09f, 0.40f, 0.20f, 0.60f});
    TouchButton& brake = AddTouchButton(whileGame, "brake", "BRAKE", 30, Anchor::BottomRight, brakeAt, kPedalSize, {0.50f, 0.11f, 0.11f, 0.60f});
    ui.gas = gas.gameObject();
    ui.brake = brake.gameObject();
    c.keys.gasButton = gas;
    c.keys.brakeButton = brake;
    c.shadow.gas = AddPedalShadow(gas.gameObject(), {0.45f, 1.0f, 0.55f, 0.75f});
    c.shadow.brake = AddPedalShadow(brake.gameObject(), {1.0f, 0.40f, 0.35f, 0.75f});

    const Color roundTint{0.10f, 0.12f, 0.16f, 0.62f};
    TouchButton& pause = AddTouchButton(whileGame, "pauseButton", "II", 40, Anchor::BottomLeft, {kMargin, -kMargin}, kRoundButtonSize, roundTint);
    pause.onClick.AddListener([&ui] { ui.OnPauseButtonClicked(); });
    TouchButton& reset = AddTouchButton(whileGame, "resetButton", "\u21BA", 52, Anchor::BottomLeft,
                                        {kMargin + kRoundButtonSize.x + kPedalGap, -kMargin}, kRoundButtonSize, roundTint);
    CarTiltController& tilt = c.tilt;
    reset.onClick.AddListener([&tilt] { tilt.OnResetButtonClicked(); });

    // For keyboard and pad players instead: a line of key hints across the bottom, on a slim pill
    // that OnScreenControls makes as wide as the line (the road's white lines run under it).
    GameObject& hints = AddPanel(whileGame, "keyHints", Anchor::Bottom, {0, -16}, {820, 36}, kPanel, 18).gameObject();
    Text& hintText = AddText(hints, "text", "", 20, Anchor::Stretch, {}, {}, {0.90f, 0.92f, 0.96f, 1}, Engine::HorizontalAlign::Center, false);
    hintText.richText = true;

    OnScreenControls& offer = whileGame.AddComponent<OnScreenControls>();
    offer.touchButtons = {gas.gameObject(), brake.gameObject(), pause.gameObject(), reset.gameObject()};
    offer.keyHints = hints;
    offer.keyHintText = hintText;
}

// A full-screen dim that takes every press, holding a centred card.
GameObject& AddDimmedCard(GameObject& canvas, const char* name, Vec2 cardPosition, Vec2 cardSize, GameObject*& card) {
    Engine::Panel& dim = AddPanel(canvas, name, Anchor::Stretch, {}, {}, kDim, 0);
    card = &AddPanel(dim.gameObject(), "card", Anchor::Center, cardPosition, cardSize, kCard, 24).gameObject();
    return dim.gameObject();
}

void BuildPauseMenu(GameObject& canvas, MainGameUI& ui) {
    GameObject* card = nullptr;
    GameObject& paused = AddDimmedCard(canvas, "pausedUI", {0, 0}, {440, 384}, card);
    paused.GetComponent<Engine::Panel>()->modal = true;
    Engine::WidgetAnimation& pop = card->AddComponent<Engine::WidgetAnimation>();
    pop.useUnscaledTime = true;  // the game is frozen behind it
    pop.clip.duration = 0.18f;
    pop.clip.fromScale = 0.9f;
    ui.pausedUI = paused;
    AddText(*card, "title", "PAUSED", 44, Anchor::Top, {0, 30}, {400, 60}, kValue);
    // Every way out of the menu gives time and controls back first, so the next scene never
    // starts frozen.
    Engine::Button& resume = AddMenuButton(*card, "resumeButton", "RESUME", Anchor::Top, {0, 110}, {340, 68});
    resume.onClick.AddListener([&ui] {
        ui.OnResumeButtonClicked();
        ui.OnExitFromPause();
    });
    AddMenuButton(*card, "retryButton", "RETRY", Anchor::Top, {0, 192}, {340, 68}).onClick.AddListener([&ui] {
        ui.OnExitFromPause();
        ui.OnRetryButtonClicked();
    });
    AddMenuButton(*card, "backToTitleButton", "BACK TO TITLE", Anchor::Top, {0, 274}, {340, 68}).onClick.AddListener([&ui] {
        ui.OnExitFromPause();
        ui.OnBackToMainMenuButtonClicked();
    });
    // Esc and pad B leave it as resume does.
    paused.AddComponent<Engine::BackHandler>().onBack = [&ui] {
        ui.OnResumeButtonClicked();
        ui.OnExitFromPause();
    };
    paused.AddComponent<InitialFocus>().target = resume;
}

void BuildFinish(GameObject& canvas, MainGameUI& ui) {
    GameObject* card = nullptr;
    GameObject& finish = AddDimmedCard(canvas, "finish", {0, -40}, {680, 340}, card);
    ui.finish = finish;
    // The wording of the banner and the result lines; the values come from the session.
    auto line = [&](const char* name, const char* text, float size, float y, Color color) {
        Text& t = AddBanner(*card, name, text, size, {0, y}, {640, size * 1.4f}, color);
        return &t;
    };
    ui.finishText = line("finishText", "FINISH!", 96, -84, kAccent);
    ui.resultLabel = line("resultLabel", "", 34, 14, kLabel);
    ui.result = line("result", "", 64, 88, kValue);

    // After the result: retry or back to the title, side by side under the card.
    Engine::Panel& dialog = AddPanel(canvas, "exitDialog", Anchor::Center, {0, 220}, {600, 80}, {0, 0, 0, 0}, 0);
    dialog.modal = true;
    ui.exitDialog = dialog.gameObject();
    Engine::Button& retry = AddMenuButton(dialog.gameObject(), "retryButton", "RETRY", Anchor::Left, {0, 0}, {290, 72});
    retry.onClick.AddListener([&ui] { ui.OnRetryButtonClicked(); });
    AddMenuButton(dialog.gameObject(), "backToTitleButton", "BACK TO TITLE", Anchor::Right, {0, 0}, {290, 72})
        .onClick.AddListener([&ui] { ui.OnBackToMainMenuButtonClicked(); });
    dialog.gameObject().AddComponent<Engine::BackHandler>().onBack = [&ui] { ui.OnBackToMainMenuButtonClicked(); };
    dialog.gameObject().AddComponent<InitialFocus>().target = retry;
    dialog.gameObject().SetActive(false);  // until the finish shows it (the set-up leaves it alone)
}

// The profile's notices, in two places the HUD leaves free: over the road above the car while
// driving (below the count-down and the time banners, above the pedals), and under the result's
// buttons after the finish. Each shows only while its phase does.
void BuildNotices(GameObject& canvas, GameObject& driving, GameObject& finish) {
    auto place = [&canvas](GameObject& parent, const char* name, Anchor anchor, Vec2 position) {
        Engine::Panel& panel = AddPanel(parent, name, anchor, position, {600, 72}, {0.55f, 0.08f, 0.12f, 0.90f}, 14);
        Text& text = Ui::AddText(panel.gameObject(), "noticeText", "", 18, Anchor::Stretch, {}, {-24, -8});
        text.color = kValue;
        auto& notices = canvas.AddComponent<ProfileNotices>();
        notices.panel = panel.gameObject();
        notices.text = &text;
        notices.showEarlierNotice = false;  // the title has shown those
    };
    place(driving, "noticePanel", Anchor::Center, {0, 70});
    place(finish, "noticePanel", Anchor::Bottom, {0, -16});
}

}  // namespace

MainGameUI& BuildGameHud(Engine::Scene& scene, const HudControls& controls) {
    GameObject& canvas = Ui::CreateCanvas(scene.runtime(), "HUD", &scene);
    // The narrowest screen the layout is made for: both top panels and the key hints fit in 960.
    canvas.GetComponent<Engine::Canvas>()->referenceResolution = {960, 720};
    MainGameUI& ui = canvas.AddComponent<MainGameUI>();
    BuildDriving(canvas, ui, controls);
    BuildPauseMenu(canvas, ui);
    BuildFinish(canvas, ui);
    BuildNotices(canvas, *ui.whileGame.get(), *ui.finish.get());

    ui.countSE = LazyClip("count", &Sound::MakeCountSE);
    ui.goSE = LazyClip("go", &Sound::MakeGoSE);
    ui.timeExtendedSE = LazyClip("timeExtended", &Sound::MakeTimeExtendedSE);
    ui.finishSE = LazyClip("finish", &Sound::MakeFinishSE);
    ui.resultPopUpSE = LazyClip("resultPopUp", &Sound::MakeResultPopUpSE);
    return ui;
}

}  // namespace Kestrel::Content
