// The title menus' canvas, header, main menu, records, options, readme, quit dialog and notices.
// Laid out for 1280x720 canvas units: the header along the top, pages centred under it, and a
// footer line for the version and the notices; taller screens (portrait, 4:3) get the room above
// and below the pages. The car pages and the further pages are in title_menus_car.cpp and
// title_menus_social.cpp.
#include "content/title_menus.h"

#include <iostream>
#include <memory>
#include <utility>

#include "content/menu_style.h"
#include "content/title_menus_parts.h"
#include "core/game_mode.h"
#include "core/title_manager.h"
#include "platform/runtime/drop_shadow.h"
#include "platform/runtime/local_social_platform.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/back_handler.h"
#include "platform/ui/ui_layer.h"
#include "presentation/background_music.h"
#include "ui/profile_notices.h"
#include "ui/title_showroom.h"

namespace Kestrel::Content {

using Engine::Anchor;
using Engine::Vec2;
using namespace MenuStyle;

Engine::Panel& StandardPage(Engine::GameObject& canvas, std::string name) {
    Engine::Panel& page = PagePanel(canvas, std::move(name), kPageLandscape.anchor, kPageLandscape.position, kPageLandscape.size);
    Placements(page, kPageLandscape, kPagePortrait);
    return page;
}

void TitleMenuBuild::AddPage(Engine::GameObject& page, Engine::Selectable& first, bool further) {
    focus.pages.push_back({&page, &first});
    if (further) ui.otherPages.push_back(&page);
}

namespace {

// ---- the main menu's grid: two panels of buttons side by side, centred a little below the middle
constexpr float kMenuY = 20;                  // units below the screen's middle
constexpr Vec2 kModesPanel{640, 480};         // units
constexpr Vec2 kMorePanel{504, 480};          // the two with a 24-unit gap fill 1280 less the margins
constexpr Vec2 kModeButton{282, 90};
constexpr Vec2 kMoreButton{216, 90};
constexpr float kRowTop = 64, kRowStep = 100;  // units from a panel's top to its first row, between rows

// A row's centre as an offset from the screen's middle (the panels are anchored at their left or
// right middle).
float RowY(int row) { return kMenuY - kModesPanel.y * 0.5f + kRowTop + row * kRowStep + kModeButton.y * 0.5f; }
// In portrait the two panels stand one above the other under the header, centred.
constexpr float kModesTop = 170, kMoreTop = kModesTop + kModesPanel.y + 24;
constexpr float kPortraitModesX = (kPortraitReference.x - kModesPanel.x) * 0.5f;

struct ModeEntry {
    GameMode mode;
    const char* label;
    const char* caption;
};
// Left column the clock modes, right column the distance ones; Arcade and the free run on top.
constexpr ModeEntry kModes[4][2] = {
    {{GameMode::Arcade, "Arcade", "Checkpoints add time"}, {GameMode::FreeRoam, "Free Run", "Drive, no goal"}},
    {{GameMode::RunFor1Minutes, "Run For 1 Min", "Farthest in a minute"}, {GameMode::Run5km, "Run 5 km", "Fastest over 5 km"}},
    {{GameMode::RunFor3Minutes, "Run For 3 Min", "Farthest in 3 minutes"}, {GameMode::Run10km, "Run 10 km", "Fastest over 10 km"}},
    {{GameMode::RunFor5Minutes, "Run For 5 Min", "Farthest in 5 minutes"}, {GameMode::Run30km, "Run 30 km", "Fastest over 30 km"}},
};

// The texts straight on the scene, not on a panel: a soft shadow keeps them legible where the
// sky or the road is as light as they are (an overcast sky, the white lines).
void Shadowed(Engine::Text& text) {
    Engine::DropShadow& shadow = text.gameObject().AddComponent<Engine::DropShadow>();
    shadow.effectColor = {0, 0, 0, 0.55f};
    shadow.effectDistance = {0, -2, 0};
}

void BuildHeader(TitleMenuBuild& b) {
    Engine::Text& header = Label(b.canvas, "HeaderText", "", 60, Anchor::TopLeft, {kMargin, 24}, {690, 78});
    header.bold = true;
    header.wrap = false;
    Engine::Ui::AddImage(b.canvas, "headerAccent", Engine::ImageShape::RoundedRect, kAccent, Anchor::TopLeft,
                         {kMargin + 2, 104}, {88, 6})
        .cornerRadius = 3;
    Engine::Text& mileage = Label(b.canvas, "mileageLabel", "", 28, Anchor::TopRight, {-kMargin, 34}, {440, 40},
                                  Engine::HorizontalAlign::Right);
    mileage.bold = true;
    // Under the header in portrait, where the two do not fit side by side.
    Placements(mileage, {Anchor::TopRight, {-kMargin, 34}, {440, 40}}, {Anchor::TopRight, {-kMargin, 116}, {440, 40}});
    Engine::Text& version = Label(b.canvas, "versionLabel", "", 20, Anchor::BottomLeft, {kMargin, -14}, {320, 28});
    version.color = {1, 1, 1, 0.85f};  // quieter than the header, yet over a white line too
    for (Engine::Text* t : {&header, &mileage, &version}) Shadowed(*t);
    b.ui.HeaderText = &header;
    b.ui.mileageLabel = &mileage;
    b.ui.versionLabel = &version;
}

void BuildMainMenu(TitleMenuBuild& b) {
    Engine::Panel& page = Container(b.canvas, "mainMenuUI", Anchor::Stretch, {}, {});
    TitleUI& ui = b.ui;
    ui.mainMenuUI = page.gameObject();

    Engine::Panel& modes = PagePanel(page.gameObject(), "modesPanel", Anchor::Left, {kMargin, kMenuY}, kModesPanel);
    Placements(modes, {Anchor::Left, {kMargin, kMenuY}, kModesPanel}, {Anchor::Top, {0, kModesTop}, kModesPanel});
    modes.gameObject().GetComponent<Engine::BackHandler>()->set_enabled(false);  // the page's handler decides
    Caption(modes.gameObject(), "caption", "CHOOSE A MODE", Anchor::TopLeft, {kPad, 20}, {400, 30});
    Engine::Panel& more = PagePanel(page.gameObject(), "morePanel", Anchor::Right, {-kMargin, kMenuY}, kMorePanel);
    // As wide as the modes in portrait, one above the other.
    Placements(more, {Anchor::Right, {-kMargin, kMenuY}, kMorePanel}, {Anchor::Top, {0, kMoreTop}, kModesPanel});
    more.gameObject().GetComponent<Engine::BackHandler>()->set_enabled(false);
    Caption(more.gameObject(), "caption", "RECORDS, CAR AND MORE", Anchor::TopLeft, {kPad, 20}, {420, 30});

    Engine::Selectable* first = nullptr;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) {
            const ModeEntry& m = kModes[row][col];
            Engine::Button& button = CaptionedButton(page.gameObject(), "mode." + std::string(GameModeName(m.mode)), m.label,
                                                     m.caption, Anchor::Left, {}, kModeButton);
            const float x = kPad + col * (kModeButton.x + 20), y = kRowTop + row * kRowStep;
            Placements(button, {Anchor::Left, {kMargin + x, RowY(row)}, kModeButton},
                       {Anchor::TopLeft, {kPortraitModesX + x, kModesTop + y}, kModeButton});
            const std::int32_t value = static_cast<std::int32_t>(m.mode);
            button.onClick.AddListener([&ui, value] { ui.StartGameButtonClciked(value); });
            if (!first) first = &button;
        }

    // The further pages' buttons call what opens them; the Show of those pages is bound in their
    // own builders, which find these buttons by name.
    const struct {
        const char* name;
        const char* label;
        void (TitleUI::*enter)();
    } kMore[4][2] = {
        {{"recordsButton", "Records", &TitleUI::EnterRecords}, {"optionsButton", "Options", &TitleUI::EnterOptions}},
        {{"settingButton", "Setting", &TitleUI::EnterSetting}, {"paintShopButton", "Paint Shop", &TitleUI::EnterPaintShop}},
        {{"readmeButton", "Readme", &TitleUI::EnterTutorial}, {"controlsButton", "Controls", nullptr}},
        {{"leaderboardsButton", "Leaderboards", &TitleUI::OpenLeaderboards},
         {"achievementsButton", "Achievements", &TitleUI::OpenAchievements}},
    };
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) {
            const auto& m = kMore[row][col];
            const float right = -(kMargin + kPad + (1 - col) * (kMoreButton.x + 16));
            Engine::Button& button = MenuButton(page.gameObject(), m.name, m.label, Anchor::Right, {right, RowY(row)}, kMoreButton, 22);
            const float x = kPad + col * (kModeButton.x + 20), y = kRowTop + row * kRowStep;
            Placements(button, {Anchor::Right, {right, RowY(row)}, kMoreButton},
                       {Anchor::TopLeft, {kPortraitModesX + x, kMoreTop + y}, kModeButton});
            if (m.enter) button.onClick.AddListener([&ui, enter = m.enter] { (ui.*enter)(); });
        }

    // The first-steps hint, under the modes while nothing has been driven yet.
    Engine::Panel& hint = Engine::Ui::AddPanel(page.gameObject(), "tutorialLabel", Anchor::Left,
                                               {kMargin, kMenuY + kModesPanel.y * 0.5f + 30}, {kModesPanel.x, 44});
    Placements(hint, {Anchor::Left, {kMargin, kMenuY + kModesPanel.y * 0.5f + 30}, {kModesPanel.x, 44}},
               {Anchor::Top, {0, kMoreTop + kMorePanel.y + 16}, {kModesPanel.x, 44}});
    hint.color = {kAccent.r, kAccent.g, kAccent.b, 0.85f};
    hint.cornerRadius = 22;
    Label(hint.gameObject(), "text", "New here? Read the Readme, then try Free Run.", 21, Anchor::Stretch, {}, {-24, 0},
          Engine::HorizontalAlign::Center)
        .bold = true;
    ui.tutorialLabel = hint.gameObject();

    // Never shown (the back action asks instead, see the quit dialog); kept for what it names.
    Engine::Button& quit = MenuButton(page.gameObject(), "quitButton", "Quit", Anchor::BottomRight, {-kMargin, -kMargin}, {200, 64});
    quit.onClick.AddListener([&ui] { ui.Quit(); });
    quit.gameObject().SetActive(false);
    ui.quitButton = quit.gameObject();

    b.AddPage(page.gameObject(), *first, false);
}

// Esc or pad B on the main menu asks whether to quit; the keys then rest on "Stay", and go back
// to the button they left when the dialog closes.
void BuildQuitDialog(TitleMenuBuild& b) {
    Engine::Panel& dialog = DialogPanel(b.canvas, "quitDialog", {640, 280});
    Engine::GameObject& dialogObject = dialog.gameObject();
    Label(dialogObject, "question", "Leave Kestrel?", 40, Anchor::Center, {0, -86}, {560, 52}, Engine::HorizontalAlign::Center).bold = true;
    Label(dialogObject, "note", "Your records and settings are kept.", 24, Anchor::Center, {0, -30}, {560, 34},
          Engine::HorizontalAlign::Center)
        .color = kDim;
    Engine::Button& stay = MenuButton(dialogObject, "quitCancelButton", "Stay", Anchor::Center, {-136, 76}, {240, 64});
    Engine::Button& quit = MenuButton(dialogObject, "quitConfirmButton", "Quit", Anchor::Center, {136, 76}, {240, 64});
    quit.focusedColor = {0.62f, 0.10f, 0.24f, 0.95f};
    Engine::GameObject* d = &dialogObject;
    Engine::Runtime* rt = &b.canvas.runtime();
    TitleUI& ui = b.ui;
    auto left = std::make_shared<Engine::Ref<Engine::Selectable>>();
    Engine::Selectable* stayButton = &stay;
    auto open = [d, rt, left, stayButton] {
        if (SoundEffects* se = SoundEffects::global()) se->PlayAcceptSE();
        Engine::UiLayer& layer = Engine::UiLayer::Of(*rt);
        *left = layer.focus();
        d->SetActive(true);
        // Opened by Esc or pad B, the keys land on "Stay" at once, ring shown: Enter or A answers.
        const Engine::InputDevice last = rt->input().lastDevice();
        if (layer.focusVisible() || last == Engine::InputDevice::Keyboard || last == Engine::InputDevice::Gamepad) {
            layer.SetFocus(stayButton);
            layer.ShowFocus(true);
        }
    };
    auto close = [d, rt, left] {
        if (SoundEffects* se = SoundEffects::global()) se->PlayCancelSE();
        d->SetActive(false);
        Engine::UiLayer& layer = Engine::UiLayer::Of(*rt);
        if (layer.focusVisible()) layer.SetFocus(left->get());
    };
    stay.onClick.AddListener(close);
    dialogObject.GetComponent<Engine::BackHandler>()->onBack = close;
    quit.onClick.AddListener([&ui] { ui.Quit(); });
    if (Engine::GameObject* main = ui.mainMenuUI.get()) main->GetComponent<Engine::BackHandler>()->onBack = open;
    // The keys land on "Stay": a second Esc or B, or Enter, keeps the game.
    stay.navRight = &quit;
    quit.navLeft = &stay;
    dialogObject.SetActive(false);
}

// The records and the readme: one long text in a scroll view, left back to the main menu.
struct TextPage {
    Engine::Panel& page;
    Engine::ScrollView& scroll;
    Engine::Text& text;
};

TextPage BuildTextPage(TitleMenuBuild& b, std::string pageName, std::string textName) {
    Engine::Panel& page = StandardPage(b.canvas, std::move(pageName));
    Engine::ScrollView& scroll = PageScroll(page.gameObject(), "scroll", 112);
    Engine::Text& text = Label(scroll.content->gameObject(), std::move(textName), "", 26, Anchor::Center, {}, {0, 0});
    text.autoHeight = true;
    text.lineSpacing = 1.1f;
    Engine::Button& back = BackButton(page.gameObject());
    TitleUI& ui = b.ui;
    back.onClick.AddListener([&ui] { ui.EnterMainMenuNegative(); });
    page.gameObject().GetComponent<Engine::BackHandler>()->onBack = [&ui] { ui.EnterMainMenuNegative(); };
    return {page, scroll, text};
}

void BuildRecords(TitleMenuBuild& b) {
    auto [page, scroll, text] = BuildTextPage(b, "recordUI", "recordsText");
    TitleUI& ui = b.ui;
    ui.recordUI = page.gameObject();
    ui.recordsText = &text;
    ui.recordHeaderColor = kAccent;
    ui.recordHeaderSize = 34;
    ui.firstRecordColor = kGold;
    ui.secondRecordColor = kSilver;
    ui.thirdRecordColor = kBronze;
    b.AddPage(page.gameObject(), scroll, false);
}

void BuildOptions(TitleMenuBuild& b) {
    Engine::Panel& page = StandardPage(b.canvas, "optionsUI");
    TitleUI& ui = b.ui;
    const struct {
        const char* name;
        const char* label;
        Engine::Ref<Engine::Toggle> TitleUI::*field;
    } kToggles[] = {
        {"antiAliasingToggle", "Anti-aliasing", &TitleUI::antiAliasingToggle},
        {"shadowsToggle", "Shadows", &TitleUI::shadowsToggle},
        {"BGMToggle", "Music", &TitleUI::BGMToggle},
        {"SEToggle", "Sound effects", &TitleUI::SEToggle},
        {"ATToggle", "Automatic gearbox", &TitleUI::ATToggle},
        {"MphToggle", "Speed in mph", &TitleUI::MphToggle},
        {"cameraToggle", "Driver's-eye camera", &TitleUI::cameraToggle},
        {"hideEnvToggle", "Hide the scenery", &TitleUI::hideEnvToggle},
        {"swapToggle", "Swap gas and brake", &TitleUI::swapToggle},
        {"fogToggle", "Fog", &TitleUI::fogToggle},
    };
    constexpr float kColumn = (kPageSize.x - 3 * kPad) * 0.5f;
    Engine::Selectable* first = nullptr;
    for (int i = 0; i < 10; ++i) {
        const float x = kPad + (i % 2) * (kColumn + kPad), y = kPad - 4 + (i / 2) * 72.0f;
        Engine::Toggle& t = Engine::Ui::AddToggle(page.gameObject(), kToggles[i].name, kToggles[i].label, Anchor::TopLeft, {x, y}, {kColumn, 62});
        // One column in portrait.
        Placements(t, {Anchor::TopLeft, {x, y}, {kColumn, 62}},
                   {Anchor::TopLeft, {kPad, kPad - 4 + i * 72.0f}, {kPagePortrait.size.x - 2 * kPad, 62}});
        t.cornerRadius = kButtonRadius;
        if (Engine::Text* l = Engine::Ui::LabelOf(t)) l->fontSize = 26;
        // Options take effect and are kept at once.
        t.onValueChanged.AddListener([&ui](bool) { ui.SaveOptionsFromUI(); });
        ui.*(kToggles[i].field) = &t;
        if (!first) first = &t;
    }
    Engine::Button& back = BackButton(page.gameObject());
    back.onClick.AddListener([&ui] { ui.EnterMainMenuNegative(); });
    page.gameObject().GetComponent<Engine::BackHandler>()->onBack = [&ui] { ui.EnterMainMenuNegative(); };
    ui.optionsUI = page.gameObject();
    b.AddPage(page.gameObject(), *first, false);
}

void BuildReadme(TitleMenuBuild& b) {
    auto [page, scroll, text] = BuildTextPage(b, "tutorialUI", "tutorialText");
    TitleUI& ui = b.ui;
    ui.tutorialUI = page.gameObject();
    ui.tutorialText = &text;
    b.AddPage(page.gameObject(), scroll, false);
}

void BuildNotices(Engine::GameObject& canvas) {
    // Three lines of its text (a failure names the file, and a path takes room), below the pages.
    Engine::Panel& panel = Engine::Ui::AddPanel(canvas, "noticePanel", Anchor::BottomRight, {-kMargin, -10}, {484, 72});
    Placements(panel, {Anchor::BottomRight, {-kMargin, -10}, {484, 72}}, {Anchor::Bottom, {0, -48}, {kPortraitWidth, 72}});
    panel.color = {0.55f, 0.08f, 0.12f, 0.90f};
    panel.cornerRadius = 14;
    Engine::Text& text = Label(panel.gameObject(), "noticeText", "", 18, Anchor::Stretch, {}, {-24, -8});
    auto& notices = canvas.AddComponent<ProfileNotices>();
    notices.panel = panel.gameObject();
    notices.text = &text;
}

// The stand-in for an online service, made once per run: its name file lives with the profile.
void InstallSocialPlatform(Engine::Runtime& rt) {
    if (Engine::SocialPlatform::Of(rt)) return;
    auto local = std::make_unique<Engine::LocalSocialPlatform>(rt.persistentDataPath);
    if (!local->readProblem().empty()) std::cerr << "kestrel: " << local->readProblem() << "\n";
    rt.AddService<Engine::SocialPlatform>(std::move(local));
}

}  // namespace

TitleUI& BuildTitleMenus(Engine::Scene& scene, TitleManager& manager, TitleShowroom* showroom) {
    Engine::Runtime& rt = scene.runtime();
    InstallSocialPlatform(rt);
    Engine::GameObject& canvas = Engine::Ui::CreateCanvas(rt, kTitleCanvas, &scene);
    canvas.GetComponent<Engine::Canvas>()->portraitReferenceResolution = kPortraitReference;
    TitleUI& ui = canvas.AddComponent<TitleUI>();
    ui.manager = &manager;
    ui.showroom = showroom;
    MenuFocus& focus = canvas.AddComponent<MenuFocus>();
    TitleMenuBuild b{canvas, ui, focus};

    BuildHeader(b);
    BuildMainMenu(b);
    BuildRecords(b);
    BuildOptions(b);
    BuildReadme(b);
    BuildSettingPage(b);
    BuildPaintShop(b);
    BuildSocialPages(b);
    BuildControlsPage(b);
    BuildNotices(canvas);
    BuildQuitDialog(b);  // last: drawn over everything
    return ui;
}

}  // namespace Kestrel::Content
