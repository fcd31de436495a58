// The two pages that change the car, beside it on its turntable: the setting page (final drive,
// steering angle, anti-roll balance) and the paint shop (three colour sliders and preset colours).
// In landscape they stand on the left with the car on the right; in portrait at the bottom, the car
// above them. Each readout says what its slider means for the car, from the car's own values.
#include <algorithm>
#include <cmath>
#include <string>

#include "content/menu_style.h"
#include "content/title_menus_parts.h"
#include "platform/text/format.h"
#include "platform/text/html_color.h"
#include "platform/ui/back_handler.h"
#include "vehicle/car_setting_changer.h"
#include "vehicle/drivetrain.h"
#include "vehicle/steering.h"

namespace Kestrel::Content {

using Engine::Anchor;
using Engine::Vec2;
using namespace MenuStyle;

namespace {

constexpr float kBlock = 124;  // units per slider block: label row, slider, end captions

// Beside the car in landscape, below it in portrait (where the canvas is 1280 units wide and tall).
Engine::Panel& CarPagePanel(Engine::GameObject& canvas, const char* name) {
    Engine::Panel& page = PagePanel(canvas, name, Anchor::Left, {kMargin, kPagePosition.y}, {600, kPageSize.y});
    Placements(page, {Anchor::Left, {kMargin, kPagePosition.y}, {600, kPageSize.y}},
               {Anchor::Bottom, {0, -124}, {kPagePortrait.size.x, 500}});
    return page;
}

// A text in a share of the row across the panel (`from` to `to` of its width inside the padding),
// at `y` units from its top: label and readout, or the two end captions, side by side.
Engine::Text& RowLabel(Engine::GameObject& page, const char* name, std::string text, float y, float from, float to,
                       Engine::HorizontalAlign align, float size = 26) {
    Engine::Text& t = Label(page, name, std::move(text), size, Anchor::TopLeft, {}, {}, align);
    Engine::RectTransform& r = *t.rectTransform();
    r.anchorMin = {from, 0};
    r.anchorMax = {to, 0};
    r.pivot = {0, 0};
    // The padding's share of each edge: the row runs from kPad to the width less kPad.
    r.anchoredPosition = {kPad * (1 - 2 * from), y};
    r.sizeDelta = {-2 * kPad * (to - from), 34};
    t.wrap = false;
    return t;
}

Engine::Slider& RowSlider(Engine::GameObject& page, const char* name, float y) {
    Engine::Slider& s = Engine::Ui::AddSlider(page, name, Anchor::StretchTop, {0, y}, {-2 * kPad, 44});
    s.keyStep = 0.05f;
    return s;
}

// Label with a readout on the right, the slider, and what its two ends do.
struct SetupBlock {
    Engine::Slider* slider;
    Engine::Text* readout;
};
SetupBlock AddSetupBlock(Engine::GameObject& page, const char* slider, const char* title, const char* low, const char* high,
                         float top) {
    Engine::Text& t = RowLabel(page, (std::string(slider) + "Label").c_str(), title, top, 0, 0.72f, Engine::HorizontalAlign::Left);
    t.bold = true;
    Engine::Text& value = RowLabel(page, (std::string(slider) + "Value").c_str(), "", top, 0.72f, 1, Engine::HorizontalAlign::Right);
    value.color = kGold;
    value.bold = true;
    Engine::Slider& s = RowSlider(page, slider, top + 36);
    RowLabel(page, (std::string(slider) + "Low").c_str(), low, top + 82, 0, 0.5f, Engine::HorizontalAlign::Left, 19).color = kDim;
    RowLabel(page, (std::string(slider) + "High").c_str(), high, top + 82, 0.5f, 1, Engine::HorizontalAlign::Right, 19).color = kDim;
    return {&s, &value};
}

}  // namespace

void BuildSettingPage(TitleMenuBuild& b) {
    Engine::Panel& panel = CarPagePanel(b.canvas, "settingUI");
    Engine::GameObject& page = panel.gameObject();
    TitleUI& ui = b.ui;
    // The car's own values the sliders move around (its components' defaults, which the player
    // car keeps), so that the readouts say what a drive will get.
    const CarSettingChanger changer;
    const float finalDrive = Corvid::Vehicle::Drivetrain().finalDriveRatio;
    const float steerAngle = Corvid::Vehicle::Steering().maxSteerAngle;
    const float fdAmp = changer.finalDriveRatioAmplitude, steerAmp = changer.steerAngleAmplitude;

    SetupBlock fd = AddSetupBlock(page, "finalDriveRatioSlider", "Final drive ratio", "Top speed", "Acceleration", 20);
    SetupBlock steer = AddSetupBlock(page, "steerAngleSlider", "Steering angle", "Calm", "Sharp", 20 + kBlock);
    SetupBlock susp = AddSetupBlock(page, "suspensionSlider", "Anti-roll front / rear", "Stiff front: steady", "Stiff rear: lively",
                                    20 + 2 * kBlock);
    Engine::Text* fdValue = fd.readout;
    Engine::Text* steerValue = steer.readout;
    Engine::Text* suspValue = susp.readout;
    auto readouts = [&ui, fdValue, steerValue, suspValue, finalDrive, steerAngle, fdAmp, steerAmp] {
        auto lerp = [](float centre, float amp, float t) { return centre - amp + 2 * amp * std::clamp(t, 0.0f, 1.0f); };
        if (Engine::Slider* s = ui.finalDriveRatioSlider.get())
            fdValue->set_text(Engine::Format("{0:f2}", lerp(finalDrive, fdAmp, s->value())));
        if (Engine::Slider* s = ui.steerAngleSlider.get())
            steerValue->set_text(Engine::Format("{0:f0}\u00B0", lerp(steerAngle, steerAmp, s->value())));
        if (Engine::Slider* s = ui.suspensionSlider.get())
            suspValue->set_text(Engine::Format("{0:f0} / {1:f0}", 100 * (1 - s->value()), 100 * s->value()));
    };
    for (Engine::Slider* s : {fd.slider, steer.slider, susp.slider})
        s->onValueChanged.AddListener([&ui, readouts](float) {
            ui.OnSettingValueChanged();
            readouts();
        });
    ui.finalDriveRatioSlider = fd.slider;
    ui.steerAngleSlider = steer.slider;
    ui.suspensionSlider = susp.slider;
    readouts();  // a stored value equal to a slider's start reports no change, yet needs its readout

    Engine::Button& restore = MenuButton(page, "restoreButton", "Restore", Anchor::BottomRight, {-kPad, -kPad + 4}, {220, 64});
    restore.onClick.AddListener([&ui] { ui.OnRestoreSeetingButtonClicked(); });
    Engine::Button& back = BackButton(page);
    auto leave = [&ui] {
        ui.OnExitFromSetting();
        ui.EnterMainMenuNegative();
    };
    back.onClick.AddListener(leave);
    page.GetComponent<Engine::BackHandler>()->onBack = leave;
    ui.settingUI = page;
    b.AddPage(page, *fd.slider, false);
}

void BuildPaintShop(TitleMenuBuild& b) {
    Engine::Panel& panel = CarPagePanel(b.canvas, "paintUI");
    Engine::GameObject& page = panel.gameObject();
    TitleUI& ui = b.ui;

    const struct {
        const char* name;
        const char* label;
        Engine::Color tint;
        Engine::Ref<Engine::Slider> TitleUI::*field;
    } kChannels[] = {
        {"redSlider", "Red", {1.0f, 0.36f, 0.36f, 1}, &TitleUI::redSlider},
        {"greenSlider", "Green", {0.36f, 0.9f, 0.45f, 1}, &TitleUI::greenSlider},
        {"blueSlider", "Blue", {0.38f, 0.6f, 1.0f, 1}, &TitleUI::blueSlider},
    };
    Engine::Slider* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        const float y = 20 + i * 64.0f;
        Engine::Text& label = Label(page, std::string(kChannels[i].name) + "Label", kChannels[i].label, 26, Anchor::TopLeft,
                                    {kPad, y + 8}, {110, 40});
        label.bold = true;
        Engine::Text& value = Label(page, std::string(kChannels[i].name) + "Value", "", 24, Anchor::TopRight, {-kPad, y + 8},
                                    {64, 40}, Engine::HorizontalAlign::Right);
        value.color = kDim;
        // Between the label (ending 138 units in) and the readout (beginning 92 units from the right).
        Engine::Slider& s = Engine::Ui::AddSlider(page, kChannels[i].name, Anchor::StretchTop, {23, y + 6}, {-254, 44});
        s.fillColor = kChannels[i].tint;
        Engine::Text* readout = &value;
        auto show = [readout](float v) { readout->set_text(std::to_string(static_cast<int>(std::lround(v * 255)))); };
        s.onValueChanged.AddListener([&ui, show](float v) {
            ui.OnBodyColorSliderValueChanged();
            show(v);
        });
        show(s.value());  // a channel of 0 sets the slider to where it starts: no change report
        ui.*(kChannels[i].field) = &s;
        if (!first) first = &s;
    }

    Caption(page, "presetsCaption", "PRESET COLOURS", Anchor::TopLeft, {kPad, 220}, {400, 30});
    const struct {
        const char* hex;
        const char* name;
    } kPresets[] = {
        {"#AC0000", "Factory"}, {"#F2F2EE", "White"},  {"#16181C", "Black"},  {"#A9B0B7", "Silver"}, {"#FFC21A", "Yellow"},
        {"#FF6A13", "Orange"},  {"#1F5FD1", "Blue"},   {"#0BA86B", "Green"},  {"#7A3CFF", "Violet"}, {"#FF4FA3", "Pink"},
    };
    constexpr int kPerRow = 5;
    for (int i = 0; i < 10; ++i) {
        Engine::Color c;
        Engine::TryParseHtmlColor(kPresets[i].hex, c);
        Engine::Button& swatch = MenuButton(page, "presetButton" + std::to_string(i), kPresets[i].name, Anchor::TopLeft, {}, {});
        // A fifth of the width inside the padding each, whatever the panel's width: anchored to
        // the column's share of the panel, then moved and narrowed by the padding's share.
        Engine::RectTransform& rt = *swatch.rectTransform();
        const int col = i % kPerRow, row = i / kPerRow;
        rt.anchorMin = {static_cast<float>(col) / kPerRow, 0};
        rt.anchorMax = {static_cast<float>(col + 1) / kPerRow, 0};
        rt.pivot = {0.5f, 0};
        rt.anchoredPosition = {(kPerRow - 1 - 2.0f * col) * kPad / kPerRow, 258.0f + row * 68};
        rt.sizeDelta = {-2 * kPad / kPerRow - 10, 58};
        swatch.normalColor = c;
        swatch.hoverColor = {std::min(1.0f, c.r + 0.12f), std::min(1.0f, c.g + 0.12f), std::min(1.0f, c.b + 0.12f), 1};
        swatch.pressedColor = {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, 1};
        swatch.focusedColor = c;
        swatch.outlineColor = {1, 1, 1, 0.35f};
        if (Engine::Text* l = Engine::Ui::LabelOf(swatch)) {
            l->fontSize = 18;
            const float luminance = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
            l->color = luminance > 0.55f ? Engine::Color{0.05f, 0.05f, 0.07f, 1} : Engine::Color{1, 1, 1, 1};
        }
        const std::string hex = kPresets[i].hex;
        swatch.onClick.AddListener([&ui, hex] { ui.SetToPresetColor(hex); });
    }

    Engine::Button& back = BackButton(page);
    auto leave = [&ui] {
        ui.OnExitFromPaintShop();
        ui.EnterMainMenuNegative();
    };
    back.onClick.AddListener(leave);
    page.GetComponent<Engine::BackHandler>()->onBack = leave;
    ui.paintUI = page;
    b.AddPage(page, *first, false);
}

}  // namespace Kestrel::Content
