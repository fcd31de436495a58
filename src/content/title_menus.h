// The title scene's menus: one canvas with the common header, the main menu and its pages, the
// quit dialog and the notices, wired to TitleUI and its companions. Widgets carry the names of
// the fields they fill (HeaderText, mileageLabel, versionLabel, tutorialLabel, recordsText,
// tutorialText, the ten toggles, the six sliders, the page panels mainMenuUI, recordUI,
// optionsUI, tutorialUI, settingUI, paintUI); buttons are named after what they do:
//
//   mainMenuUI/mode.Arcade ... mainMenuUI/mode.FreeRoam   the eight modes by their enumerators
//   mainMenuUI/recordsButton, optionsButton, readmeButton, controlsButton, settingButton,
//              paintShopButton, leaderboardsButton, achievementsButton
//   settingUI/restoreButton, paintUI/presetButton0..9, <every page>/backButton
//   quitDialog/quitConfirmButton, quitDialog/quitCancelButton
//
// The further pages are signInUI, leaderboardUI, achievementUI and controlsUI.
#pragma once

#include "platform/runtime/scene.h"

namespace Kestrel {
class TitleManager;
class TitleShowroom;
class TitleUI;
}  // namespace Kestrel

namespace Kestrel::Content {

inline constexpr const char* kTitleCanvas = "TitleCanvas";

// Builds the menus into `scene`; `showroom` (may be null) turns the car for the setting page and
// the paint shop. Installs the local social platform if the runtime has none yet.
TitleUI& BuildTitleMenus(Engine::Scene& scene, TitleManager& manager, TitleShowroom* showroom);

}  // namespace Kestrel::Content
