// The title screen's menus: a main menu with the game-mode buttons, and the pages Records,
// Options, Readme, Setting (the car's setup) and Paint Shop. Everything shown is read from the
// application object's profile when a page is shown, and every edit is written straight into it;
// the profile is saved when an option changes and when the setting page or the paint shop is left.
// The scene binds the operations to its widgets (content/title_menus.cpp); nothing in the code
// calls them.
//
// Page switching: each Show sets the common header, activates its own page and deactivates the
// other pages (the five others, and the further pages the scene lists in `otherPages`: the social
// and controls pages), then refreshes the page. The setting page and the paint shop also bring the
// car onto its turntable; every other page sends the camera back to its flight.
//
// The three setup sliders and the three colour sliders report every change, also a change made
// by code. Filling them therefore reads every stored value first and only then sets the sliders:
// a change report of the first slider writes all three sliders back into the profile, and a value
// not yet read would be lost to a slider not yet set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine {
class Text;
class Toggle;
class Slider;
}  // namespace Kestrel::Engine

namespace Kestrel {

class TitleManager;
class TitleShowroom;

class TitleUI : public Engine::Component {
public:
    // The six header texts get their defaults here; every other field is set in the scene.
    TitleUI();

    Engine::Ref<TitleManager> manager;
    Engine::Ref<Engine::Text> HeaderText;
    Engine::Ref<Engine::GameObject> mainMenuUI;
    std::string mainMenuPageHeaderText;
    Engine::Ref<Engine::GameObject> tutorialLabel;  // the first-steps hint, shown while the mileage is 0
    Engine::Ref<Engine::Text> mileageLabel;
    Engine::Ref<Engine::Text> versionLabel;
    Engine::Ref<Engine::GameObject> quitButton;  // hidden whenever the main menu is shown
    Engine::Ref<Engine::GameObject> recordUI;
    std::string recordPageHeaderText;
    Engine::Ref<Engine::Text> recordsText;
    Engine::Color recordHeaderColor{1, 1, 1, 1};
    std::int32_t recordHeaderSize = 32;  // canvas units
    Engine::Color firstRecordColor{1, 1, 1, 1};
    Engine::Color secondRecordColor{1, 1, 1, 1};
    Engine::Color thirdRecordColor{1, 1, 1, 1};
    Engine::Ref<Engine::GameObject> optionsUI;
    std::string optionsPageHeaderText;
    Engine::Ref<Engine::Toggle> antiAliasingToggle, shadowsToggle, BGMToggle, SEToggle, MphToggle, ATToggle,
        cameraToggle, hideEnvToggle, swapToggle, fogToggle;
    Engine::Ref<Engine::GameObject> tutorialUI;
    std::string tutorialHeaderText;
    Engine::Ref<Engine::Text> tutorialText;
    Engine::Ref<Engine::GameObject> settingUI;
    std::string settingHeaderText;
    Engine::Ref<Engine::Slider> finalDriveRatioSlider, steerAngleSlider, suspensionSlider;
    Engine::Ref<Engine::GameObject> paintUI;
    std::string paintHeaderText;
    Engine::Ref<Engine::Slider> redSlider, greenSlider, blueSlider;

    // The scene's further pages, hidden by every Show (the social pages, the controls page).
    std::vector<Engine::Ref<Engine::GameObject>> otherPages;
    // The car on its turntable for the setting page and the paint shop; none: no car is shown.
    Engine::Ref<TitleShowroom> showroom;

    // ---- bound to the scene's widgets
    void EnterMainMenu();          // accept sound
    void EnterMainMenuNegative();  // cancel sound (back buttons)
    // The eight mode buttons, each with the integer value of its GameMode.
    void StartGameButtonClciked(std::int32_t gameMode);
    void EnterRecords();
    void EnterOptions();
    // Copies the toggles into the options, applies them (Options.Reflect) and saves.
    void SaveOptionsFromUI();
    void EnterTutorial();
    void EnterSetting();
    // Copies the three setup sliders into the profile, unchanged (fractions 0..1).
    void OnSettingValueChanged();
    // Cancel sound; the three setup sliders to 0.5 (their change reports store it).
    void OnRestoreSeetingButtonClicked();
    void OnExitFromSetting();  // saves
    void EnterPaintShop();
    // The colour sliders into the profile's body colour, and onto the car at once.
    void OnBodyColorSliderValueChanged();
    // An HTML colour ("#RRGGBB" or another hexadecimal form) into the body colour, the sliders
    // and the car. A text that does not parse changes nothing and is reported as a content error.
    void SetToPresetColor(const std::string& hex);
    void OnExitFromPaintShop();  // saves
    // Signed in: accept sound and the platform's screen. Otherwise a sign-in request, and nothing
    // opens: the player taps again once signed in.
    void OpenLeaderboards();
    void OpenAchievements();
    void Quit();

    // Shows one of otherPages the way the Show operations show theirs: the header, that page
    // alone, the camera on its flight. For the pages that are not the six above.
    void ShowOtherPage(Engine::GameObject& page, const std::string& header);

    // ---- the texts the pages show (public for tests; the class alone calls them)
    // The seven record lists as one rich text.
    std::string BuildRecordListString() const;
    // 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st, 101st, 111th, 0th.
    static std::string IntToOrdinal(std::int32_t n);
    // The decimal digit of i at position n (0: the units). Negative i or n throws std::invalid_argument.
    static std::int32_t Digit(std::int32_t i, std::int32_t n);

protected:
    void OnStart() override;

private:
    enum class Page { MainMenu, Records, Options, Tutorial, Setting, Paint, Other };
    void SwitchTo(Page page, const std::string& header);
    void ShowMainMenu();
    void ShowRecords();
    void ShowOptions();
    void ShowTutorial();
    void ShowSetting();
    void ShowPaintShop();
    void AssignCurrentOptionsToUI();
    void InsertTutorialText();
    void AssignCurrentSettingToUI();
    void AssignCurrentBodyColorToUI();
};

}  // namespace Kestrel
