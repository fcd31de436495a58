/*
 * Switches the title scene between its pages and carries values between their controls and the
 * saved profile. The Enter methods play a sound and call the matching Show method, which goes
 * through SwitchTo; that sets the header, leaves one page active and tells the showroom whether
 * the car is wanted. Car setup and paint shop edits change the profile in memory at once and are
 * saved by the OnExit methods, while SaveOptionsFromUI copies, applies and saves the options in
 * one go. Profile guards the access to saved data, and labels, sliders and toggles absent from the
 * scene are skipped.
 */
#include "ui/title_ui.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "core/program.h"
#include "core/title_manager.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/social_platform.h"
#include "platform/text/format.h"
#include "platform/text/html_color.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "presentation/background_music.h"
#include "ui/readme_text.h"
#include "ui/time_formatter.h"
#include "ui/title_showroom.h"

namespace Kestrel {

namespace {

// Without a global SoundEffects the sound is skipped and the button's action still goes on.
void Accept() {
    if (SoundEffects* se = SoundEffects::global()) se->PlayAcceptSE();
}
void Cancel() {
    if (SoundEffects* se = SoundEffects::global()) se->PlayCancelSE();
}

// Returns the program's own data by reference, so a caller that writes through it changes the
// profile itself. It throws when there is no Program; `who` puts the calling method into the
// message.
Json::JsonSaveData& Profile(const char* who) {
    Program* program = Program::global();
    if (!program) throw std::logic_error(std::string("TitleUI::") + who + " needs the application object (Program) in the start-up scene");
    return program->saveData();
}

void SetActive(const Engine::Ref<Engine::GameObject>& object, bool active) {
    if (Engine::GameObject* o = object.get()) o->SetActive(active);
}

// Sets a slider if the scene has it; its change report runs as for a drag.
void SetSlider(const Engine::Ref<Engine::Slider>& slider, float value) {
    if (Engine::Slider* s = slider.get()) s->set_value(value);
}

// The fallback lets a caller pass the stored value, so a setting without a slider is written back
// unchanged.
float SliderValue(const Engine::Ref<Engine::Slider>& slider, float fallback) {
    const Engine::Slider* s = slider.get();
    return s ? s->value() : fallback;
}

// Rich-text colour tags take the colour's eight digits after their "#".
template <class Entry>
void AppendDistances(std::string& out, const std::vector<Entry>& list, const Engine::Color (&colors)[3]) {
    // The list's order is taken as the ranking: element 0 reads 1st. Only the first three entries
    // may index the colours, which are exactly three; later ones are written without a tag.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string ordinal = TitleUI::IntToOrdinal(static_cast<std::int32_t>(i + 1));
        if (i < 3)
            out += Engine::Format("<color=#{0}>{1} - {2} m - {3}</color>\n", Engine::HexRGBA(colors[i]), ordinal,
                                  list[i].distance, list[i].dateTime);
        else
            out += Engine::Format("{0} - {1} m - {2}\n", ordinal, list[i].distance, list[i].dateTime);
    }
}

// Same ranking and colouring as AppendDistances, with the time in place of the metres: a first
// entry of 125.5 s starts 1st - 2' 05" 500.
void AppendTimes(std::string& out, const std::vector<Json::RunDistanceRecord>& list, const Engine::Color (&colors)[3]) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string ordinal = TitleUI::IntToOrdinal(static_cast<std::int32_t>(i + 1));
        const std::string line = ordinal + " - " + TimeFormatter::Format(list[i].time) + " - " + list[i].dateTime;
        if (i < 3) out += "<color=#" + Engine::HexRGBA(colors[i]) + ">" + line + "</color>\n";
        else out += line + "\n";
    }
}

}  // namespace

TitleUI::TitleUI()
    : mainMenuPageHeaderText("Main Menu"),
      recordPageHeaderText("Records"),
      optionsPageHeaderText("Options"),
      tutorialHeaderText("Readme"),
      settingHeaderText("Setting"),
      paintHeaderText("Paint Shop") {}

void TitleUI::OnStart() { ShowMainMenu(); }

// ---------------------------------------------------------------- page switching

void TitleUI::SwitchTo(Page page, const std::string& header) {
    if (Engine::Text* h = HeaderText.get()) h->set_text(header);
    SetActive(mainMenuUI, page == Page::MainMenu);
    SetActive(recordUI, page == Page::Records);
    SetActive(optionsUI, page == Page::Options);
    SetActive(tutorialUI, page == Page::Tutorial);
    SetActive(paintUI, page == Page::Paint);
    SetActive(settingUI, page == Page::Setting);
    for (const auto& other : otherPages) SetActive(other, false);
    // Called on every switch, which the showroom allows: going from Setting to Paint leaves a car
    // already in view as it is, without a new swing.
    if (TitleShowroom* room = showroom.get()) {
        if (page == Page::Setting || page == Page::Paint) room->Show();
        else room->Hide();
    }
}

void TitleUI::ShowMainMenu() {
    SwitchTo(Page::MainMenu, mainMenuPageHeaderText);
    const Json::JsonSaveData& profile = Profile("ShowMainMenu");
    if (Engine::Text* v = versionLabel.get()) v->set_text("VERSION: " + runtime().version);
    // The stored mileage is in metres and is rounded down to whole kilometres: 12999 shows as 12
    // km.
    if (Engine::Text* m = mileageLabel.get())
        m->set_text(Engine::Format("MILEAGE: {0} km", static_cast<std::int64_t>(std::floor(profile.mileage / 1000.0))));
    // Shown only while the profile has no mileage at all.
    SetActive(tutorialLabel, profile.mileage == 0);
    // Turned off at each return to the menu, whatever state the scene gave it.
    SetActive(quitButton, false);
}

void TitleUI::ShowRecords() {
    SwitchTo(Page::Records, recordPageHeaderText);
    // Built anew at each opening, so records added since the last visit appear.
    if (Engine::Text* t = recordsText.get()) t->set_text(BuildRecordListString());
}

void TitleUI::ShowOptions() {
    // The toggles are filled before the page is activated, so it opens on the profile's values.
    AssignCurrentOptionsToUI();
    SwitchTo(Page::Options, optionsPageHeaderText);
}

// The header first, then the text, then the pages (SwitchTo sets the same header again).
void TitleUI::ShowTutorial() {
    if (Engine::Text* h = HeaderText.get()) h->set_text(tutorialHeaderText);
    InsertTutorialText();
    SwitchTo(Page::Tutorial, tutorialHeaderText);
}

void TitleUI::ShowSetting() {
    AssignCurrentSettingToUI();
    SwitchTo(Page::Setting, settingHeaderText);
}

void TitleUI::ShowPaintShop() {
    AssignCurrentBodyColorToUI();
    SwitchTo(Page::Paint, paintHeaderText);
}

// ---------------------------------------------------------------- the buttons

void TitleUI::EnterMainMenu() {
    Accept();
    ShowMainMenu();
}

// Differs from EnterMainMenu in the sound alone: this one is for backing out.
void TitleUI::EnterMainMenuNegative() {
    Cancel();
    ShowMainMenu();
}

void TitleUI::StartGameButtonClciked(std::int32_t gameMode) {
    Accept();
    // Unlike the labels and sliders, the manager is used without a null test, so it must be set
    // before a game can be started.
    manager->StartGame(gameMode);
}

void TitleUI::EnterRecords() {
    Accept();
    ShowRecords();
}

void TitleUI::EnterOptions() {
    Accept();
    ShowOptions();
}

void TitleUI::EnterTutorial() {
    Accept();
    ShowTutorial();
}

void TitleUI::EnterSetting() {
    Accept();
    ShowSetting();
}

void TitleUI::EnterPaintShop() {
    Accept();
    ShowPaintShop();
}

void TitleUI::Quit() { runtime().RequestQuit(); }

// The page is activated last because SwitchTo turns off the whole of otherPages, where it may be
// listed. Page::Other matches none of the built-in pages, so they all go off and the showroom is
// hidden.
void TitleUI::ShowOtherPage(Engine::GameObject& page, const std::string& header) {
    SwitchTo(Page::Other, header);
    page.SetActive(true);
}

// ---------------------------------------------------------------- options

namespace {

// The toggles in the order of the options table, with the field each one shows.
template <class Self>
auto ToggleFields(Self& self) {
    // Filling and saving both walk this table, so a new option needs one row here to work in both
    // directions. The count must match the rows: too many rows do not compile, too few leave null
    // pointers that the loops would dereference.
    return std::array<std::pair<Engine::Ref<Engine::Toggle>*, bool Options::*>, 10>{{
        {&self.antiAliasingToggle, &Options::enableAntiAliasing},
        {&self.shadowsToggle, &Options::enableShadows},
        {&self.BGMToggle, &Options::enableBGM},
        {&self.SEToggle, &Options::enableSE},
        {&self.ATToggle, &Options::enableAT},
        {&self.MphToggle, &Options::useMph},
        {&self.cameraToggle, &Options::subjectiveCamera},
        {&self.hideEnvToggle, &Options::hideEnv},
        {&self.swapToggle, &Options::swap},
        {&self.fogToggle, &Options::fog},
    }};
}

}  // namespace

// Without change reports: the scene saves on every change of a toggle, and filling the page is
// not one.
void TitleUI::AssignCurrentOptionsToUI() {
    const Options& options = Profile("AssignCurrentOptionsToUI").options;
    for (auto [toggle, field] : ToggleFields(*this))
        if (Engine::Toggle* t = toggle->get()) t->SetIsOnWithoutNotify(options.*field);
}

void TitleUI::SaveOptionsFromUI() {
    Program& program = *Program::global();
    Options& options = Profile("SaveOptionsFromUI").options;
    for (auto [toggle, field] : ToggleFields(*this))
        if (const Engine::Toggle* t = toggle->get()) options.*field = t->isOn();
    // Runs after the whole table is copied, so it sees the complete new set. A field whose toggle
    // is missing keeps its former value.
    options.Reflect();
    program.Save();
}

// ---------------------------------------------------------------- readme

void TitleUI::InsertTutorialText() {
    if (Engine::Text* t = tutorialText.get()) {
        // The text is made from the input's present capabilities and bindings at each opening, so
        // it follows changes to either.
        const Engine::Input& input = runtime().input();
        t->set_text(ReadmeText(input.capabilities(), input.bindings()));
    }
}

// ---------------------------------------------------------------- car setup

void TitleUI::AssignCurrentSettingToUI() {
    const Json::JsonSaveData& profile = Profile("AssignCurrentSettingToUI");
    // All three values are copied before the first slider moves. Setting a slider runs its change
    // report, and OnSettingValueChanged stores all three sliders. With a stored steering value of
    // 0.7 and its slider still at 0.5, moving the final drive slider would put 0.5 into the
    // profile; the copy still holds 0.7 and sets it right.
    const float finalDrive = profile.finalDriveRatioSetting;
    const float steer = profile.steerAngleSetting;
    const float suspension = profile.suspensionSetting;
    SetSlider(finalDriveRatioSlider, finalDrive);
    SetSlider(steerAngleSlider, steer);
    SetSlider(suspensionSlider, suspension);
}

// One handler serves all three sliders and reads each of them on any change. The result stays in
// memory until OnExitFromSetting saves it.
void TitleUI::OnSettingValueChanged() {
    Json::JsonSaveData& profile = Profile("OnSettingValueChanged");
    profile.finalDriveRatioSetting = SliderValue(finalDriveRatioSlider, profile.finalDriveRatioSetting);
    profile.steerAngleSetting = SliderValue(steerAngleSlider, profile.steerAngleSetting);
    profile.suspensionSetting = SliderValue(suspensionSlider, profile.suspensionSetting);
}

// Moves the sliders to their middle and leaves the profile to their change reports, so a setting
// without a slider is not reset.
void TitleUI::OnRestoreSeetingButtonClicked() {
    Cancel();
    SetSlider(finalDriveRatioSlider, 0.5f);
    SetSlider(steerAngleSlider, 0.5f);
    SetSlider(suspensionSlider, 0.5f);
}

void TitleUI::OnExitFromSetting() {
    // Called for its check alone: it throws a clear error before the next line dereferences the
    // program.
    Profile("OnExitFromSetting");
    Program::global()->Save();
}

// ---------------------------------------------------------------- paint shop

void TitleUI::AssignCurrentBodyColorToUI() {
    // Held as a copy for the same reason as the car settings: the report of the red slider stores
    // the green and blue sliders' old positions before those two are set.
    const Engine::Color c = Profile("AssignCurrentBodyColorToUI").bodyColor();
    SetSlider(redSlider, c.r);
    SetSlider(greenSlider, c.g);
    SetSlider(blueSlider, c.b);
}

void TitleUI::OnBodyColorSliderValueChanged() {
    Json::JsonSaveData& profile = Profile("OnBodyColorSliderValueChanged");
    const Engine::Color old = profile.bodyColor();
    // The sliders cover red, green and blue only; the body colour is stored fully opaque.
    profile.set_bodyColor({SliderValue(redSlider, old.r), SliderValue(greenSlider, old.g), SliderValue(blueSlider, old.b), 1});
    profile.ReflectBodyColor();
}

void TitleUI::SetToPresetColor(const std::string& hex) {
    Json::JsonSaveData& profile = Profile("SetToPresetColor");
    Engine::Color c;
    // Text that does not parse is reported and leaves the profile, the sliders and the car as they
    // were.
    if (!Engine::TryParseHtmlColor(hex, c)) {
        runtime().ReportError("paint shop: the preset colour \"" + hex + "\" is no HTML colour; the body colour stays");
        return;
    }
    // Stored first, because AssignCurrentBodyColorToUI reads the colour back from the profile.
    profile.set_bodyColor(c);
    AssignCurrentBodyColorToUI();
    // Called here as well as in the slider handler, so the preset reaches the car even if a slider
    // is missing and reports nothing.
    profile.ReflectBodyColor();
}

void TitleUI::OnExitFromPaintShop() {
    Profile("OnExitFromPaintShop");
    Program::global()->Save();
}

// ---------------------------------------------------------------- social screens

void TitleUI::OpenLeaderboards() {
    Engine::SocialPlatform* social = Engine::SocialPlatform::Of(runtime());
    // Without a social platform the button does nothing, not even a sound.
    if (!social) return;
    if (social->authenticated()) {
        Accept();
        social->ShowLeaderboardUI();
    } else {
        // The callback ignores the outcome, so signing in does not open the leaderboards by
        // itself; the button has to be pressed again.
        social->Authenticate([](bool) {});
    }
}

void TitleUI::OpenAchievements() {
    Engine::SocialPlatform* social = Engine::SocialPlatform::Of(runtime());
    if (!social) return;
    if (social->authenticated()) {
        Accept();
        social->ShowAchievementsUI();
    } else {
        social->Authenticate([](bool) {});
    }
}

// ---------------------------------------------------------------- record lists

std::string TitleUI::BuildRecordListString() const {
    const Json::JsonSaveData& p = Profile("BuildRecordListString");
    const Engine::Color colors[3] = {firstRecordColor, secondRecordColor, thirdRecordColor};
    const std::string color = Engine::HexRGBA(recordHeaderColor);
    std::string out;
    // Writes one heading, then either No Data or the list, then a blank line. `entries` is called
    // only for a list with something in it.
    auto section = [&](const char* title, bool empty, auto&& entries) {
        out += Engine::Format("<b><size={0}><color=#{1}>", recordHeaderSize, color) + title + "</color></size></b>\n";
        if (empty) out += "No Data\n";
        else entries();
        out += "\n";
    };
    section("Arcade", p.arcadeRecords.empty(), [&] { AppendDistances(out, p.arcadeRecords, colors); });
    section("Run For 1 Minutes", p.runFor1MinutesRecords.empty(), [&] { AppendDistances(out, p.runFor1MinutesRecords, colors); });
    section("Run For 3 Minutes", p.runFor3MinutesRecords.empty(), [&] { AppendDistances(out, p.runFor3MinutesRecords, colors); });
    section("Run For 5 Minutes", p.runFor5MinutesRecords.empty(), [&] { AppendDistances(out, p.runFor5MinutesRecords, colors); });
    // The modes above fix the time and rank by distance; from here the distance is fixed, so the
    // entries show times.
    section("Run 5 km", p.run5kmRecords.empty(), [&] { AppendTimes(out, p.run5kmRecords, colors); });
    section("Run 10 km", p.run10kmRecords.empty(), [&] { AppendTimes(out, p.run10kmRecords, colors); });
    section("Run 30 km", p.run30kmRecords.empty(), [&] { AppendTimes(out, p.run30kmRecords, colors); });
    return out;
}

// Gives the decimal digit at place n, with 0 for the ones: Digit(112, 1) divides once to 11 and
// returns 1. Places beyond the number's length give 0, and the loop stops early once nothing is
// left. A negative argument throws.
std::int32_t TitleUI::Digit(std::int32_t i, std::int32_t n) {
    if (i < 0 || n < 0) throw std::invalid_argument("");
    for (std::int32_t k = 0; k < n && i != 0; ++k) i /= 10;
    return i % 10;
}

// A tens digit of 1 keeps "th" whatever the ones digit is: 12 gives 12th and 112 gives 112th,
// while 22 gives 22nd. A negative n throws from Digit.
std::string TitleUI::IntToOrdinal(std::int32_t n) {
    const char* suffix = "th";
    if (Digit(n, 1) != 1) {
        switch (Digit(n, 0)) {
            case 1: suffix = "st"; break;
            case 2: suffix = "nd"; break;
            case 3: suffix = "rd"; break;
            default: break;
        }
    }
    return std::to_string(n) + suffix;
}

}  // namespace Kestrel
