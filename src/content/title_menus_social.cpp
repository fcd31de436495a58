// The pages beyond the six of the title menus: the local social platform's name page,
// leaderboards and achievements, and the controls page. Their rows are made here once, for the
// most they can show (five records a mode, every achievement, every action of the bindings), and
// filled or hidden when a page is shown.
#include <array>
#include <string>
#include <tuple>

#include "content/menu_style.h"
#include "content/title_menus_parts.h"
#include "controls/game_bindings.h"
#include "platform/runtime/local_social_platform.h"
#include "platform/ui/back_handler.h"
#include "presentation/background_music.h"
#include "ui/achievements.h"
#include "ui/binding_text.h"
#include "ui/controls_page.h"
#include "ui/social_pages.h"

namespace Kestrel::Content {

using Engine::Anchor;
using Engine::HorizontalAlign;
using Engine::Vec2;
using namespace MenuStyle;

namespace {

// A row of a list inside a scroll view: the list places it; its parts sit by anchors inside it.
Engine::GameObject& Row(Engine::GameObject& list, std::string name, float height) {
    // With the StretchTop anchor a width of 0 means no difference from the list's width, so the
    // height is all a caller has to choose.
    return Engine::Ui::CreateWidget(list, std::move(name), Anchor::StretchTop, {0, 0}, {0, height});
}

Engine::GameObject& Section(Engine::GameObject& list, std::string name, float spacing) {
    Engine::GameObject& s = Row(list, std::move(name), 0);
    auto& g = s.AddComponent<Engine::LayoutGroup>();
    // The section starts at height 0 and takes its height from its children, so a caller need not
    // work it out.
    g.fitContent = true;
    g.spacing = spacing;
    return s;
}

// A cell of a row: `from` to `to` of the row's width, its whole height, a little apart from the next.
Engine::Text& Cell(Engine::GameObject& row, const char* name, float from, float to, float size,
                   HorizontalAlign align = HorizontalAlign::Left) {
    Engine::Text& t = Label(row, name, "", size, Anchor::TopLeft, {}, {}, align);
    Engine::RectTransform& r = *t.rectTransform();
    // The anchors span the share of the width and the full height (0 to 1); the offset of 4 and
    // the size of -8 then leave 4 units free at each side. In a row 1000 units wide, a cell from 0
    // to 0.14 covers 4 to 136.
    r.anchorMin = {from, 0};
    r.anchorMax = {to, 1};
    r.pivot = {0, 0};
    r.anchoredPosition = {4, 0};
    r.sizeDelta = {-8, 0};
    t.wrap = false;
    return t;
}

// `from` to `to` of a row's width, `top` units down and `height` tall.
template <class W>
W& InColumn(W& widget, float from, float to, float top, float height) {
    // The gap here is a share of the row, not a number of units: 0.004 at each side, 4 units in a
    // row 1000 wide. Handing the widget back with its own type lets a caller create, place and
    // bind it in one expression.
    Columns(widget, from + 0.004f, to - 0.004f, top, height, 0);
    return widget;
}

// ---- the name page

void BuildSignIn(TitleMenuBuild& b, SocialPages& pages) {
    Engine::Panel& panel = PagePanel(b.canvas, "signInUI", Anchor::Center, kPagePosition, {780, 420});
    Placements(panel, {Anchor::Center, kPagePosition, {780, 420}}, {Anchor::Center, {0, 0}, {kPagePortrait.size.x, 440}});
    Engine::GameObject& page = panel.gameObject();
    Label(page, "title", "Choose a player name", 36, Anchor::StretchTop, {0, 26}, {-2 * kPad, 48}).bold = true;
    Engine::Text& message = Label(page, "signInMessage", "", 22, Anchor::StretchTop, {0, 84}, {-2 * kPad, 64});
    message.color = kDim;
    Engine::InputField& field = Engine::Ui::AddInputField(page, "playerNameField", "Player name", Anchor::StretchTop,
                                                          {0, 164}, {-2 * kPad, 72});
    // The field stops at the platform's own limit, so a player cannot type a name longer than the
    // platform's maximum.
    field.maxLength = static_cast<int>(Engine::LocalSocialPlatform::kMaxNameLength);
    field.fontSize = 32;
    Engine::Button& signIn = MenuButton(page, "signInButton", "Sign in", Anchor::BottomRight, {-kPad, -kPad + 4}, {240, 64});
    Engine::Button& back = BackButton(page, "Cancel");
    // The listeners outlive this function, so they hold a pointer to the component on the canvas
    // and nothing of the builder's locals.
    SocialPages* p = &pages;
    signIn.onClick.AddListener([p] { p->OnSignInSubmitted(); });
    // Submitting from the field takes the same path as the button. The text passed along is
    // dropped, since the handler takes no argument; playerNameField, set below, gives the
    // component access to the name.
    field.onSubmit.AddListener([p](const std::string&) { p->OnSignInSubmitted(); });
    back.onClick.AddListener([p] { p->OnSignInCancelled(); });
    // The component is used without a null check, so the page must already have its BackHandler
    // here. The back action and the Cancel button share one handler, so both ways out end alike.
    page.GetComponent<Engine::BackHandler>()->onBack = [p] { p->OnSignInCancelled(); };
    field.navDown = &signIn;
    pages.signInUI = page;
    pages.playerNameField = &field;
    pages.signInMessage = &message;
    page.SetActive(false);
    b.AddPage(page, field, true);
}

// ---- leaderboards: per mode a header, five rows of rank, result and date, or "No Data"

void BuildLeaderboards(TitleMenuBuild& b, SocialPages& pages) {
    Engine::Panel& panel = StandardPage(b.canvas, "leaderboardUI");
    Engine::GameObject& page = panel.gameObject();
    Engine::Text& player = Label(page, "leaderboardPlayer", "", 22, Anchor::StretchTop, {0, 20}, {-2 * kPad, 36});
    player.wrap = false;
    Engine::ScrollView& scroll = PageScroll(page, "scroll", 112);
    // The insets keep the list clear of what stays fixed on the page: the player line ends at 20 +
    // 36 = 56, 8 units above the list's top at 64, and the lowest 112 units are left for the
    // page's button.
    scroll.rectTransform()->Fill({kPad, kPad, 64, 112});
    Engine::GameObject& list = scroll.content->gameObject();
    // This spacing separates the modes; the rows within one mode are only 2 units apart, so that
    // each header reads as one group with its rows.
    list.GetComponent<Engine::LayoutGroup>()->spacing = 14;

    // The order here is the order on the page and in pages.sections. Free roam has no entry and so
    // gets no leaderboard section.
    const struct {
        GameMode mode;
        const char* title;
    } kModes[] = {
        {GameMode::Arcade, "Arcade"},          {GameMode::RunFor1Minutes, "Run For 1 Minutes"},
        {GameMode::RunFor3Minutes, "Run For 3 Minutes"}, {GameMode::RunFor5Minutes, "Run For 5 Minutes"},
        {GameMode::Run5km, "Run 5 km"},        {GameMode::Run10km, "Run 10 km"},
        {GameMode::Run30km, "Run 30 km"},
    };
    for (const auto& m : kModes) {
        // The object is named after the mode itself, while the header shows the title from the
        // table, so changing a title leaves the object's name alone.
        Engine::GameObject& section = Section(list, std::string(GameModeName(m.mode)), 2);
        Engine::Text& header = Label(section, "header", m.title, 30, Anchor::StretchTop, {}, {0, 42});
        header.bold = true;
        header.color = kAccent;
        SocialPages::LeaderboardSection s;
        s.mode = m.mode;
        for (std::size_t i = 0; i < SocialPages::kRows; ++i) {
            Engine::GameObject& row = Row(section, "row" + std::to_string(i), 38);
            SocialPages::LeaderboardRow& r = s.rows[i];
            r.row = row;
            r.rank = &Cell(row, "rank", 0, 0.14f, 24);
            // Results are right-aligned so that their ends line up. The share from 0.46 to 0.52
            // stays empty to keep them off the left-aligned dates: in a row 1000 units wide a
            // result ends at 456 and its date starts at 524.
            r.value = &Cell(row, "value", 0.14f, 0.46f, 24, HorizontalAlign::Right);
            r.date = &Cell(row, "date", 0.52f, 1, 22);
            r.rank->bold = r.value->bold = true;
            // The medal colours belong to the row's place, not to a record, and are set once here.
            // Records must therefore be filled in best first, or gold would mark the wrong one.
            r.rank->color = i == 0 ? kGold : i == 1 ? kSilver : i == 2 ? kBronze : Engine::Color{1, 1, 1, 1};
            r.date->color = kDim;
            // Rows start hidden while the "No Data" line below stays visible, so a section that
            // has not been filled yet reads as an empty one.
            row.SetActive(false);
        }
        Engine::Text& none = Label(section, "noData", "No Data", 24, Anchor::StretchTop, {}, {0, 36});
        none.color = kDim;
        s.noData = none.gameObject();
        // This stores a copy, so it has to come after the rows and noData are set; a later change
        // to s would not reach the page.
        pages.sections.push_back(s);
    }
    Engine::Button& back = BackButton(page);
    SocialPages* p = &pages;
    back.onClick.AddListener([p] { p->OnBackFromScreen(); });
    page.GetComponent<Engine::BackHandler>()->onBack = [p] { p->OnBackFromScreen(); };
    pages.leaderboardUI = page;
    pages.leaderboardPlayer = &player;
    page.SetActive(false);
    // The list has nothing to select in its rows, so the scroll view itself is the first widget
    // for the keys.
    b.AddPage(page, scroll, true);
}

// ---- achievements: a badge, the title, what it takes, locked or unlocked

void BuildAchievements(TitleMenuBuild& b, SocialPages& pages) {
    Engine::Panel& panel = StandardPage(b.canvas, "achievementUI");
    Engine::GameObject& page = panel.gameObject();
    Engine::Text& summary = Label(page, "achievementSummary", "", 24, Anchor::StretchTop, {0, 20}, {-2 * kPad, 36});
    summary.bold = true;
    Engine::ScrollView& scroll = PageScroll(page, "scroll", 112);
    scroll.rectTransform()->Fill({kPad, kPad, 64, 112});
    Engine::GameObject& list = scroll.content->gameObject();
    // The achievements are asked for with an empty save just to count them. The rows are made once
    // from that count, so the number of achievements must not depend on what a save holds.
    const std::size_t count = Achievements(Json::JsonSaveData{}).size();
    for (std::size_t i = 0; i < count; ++i) {
        Engine::GameObject& row = Row(list, "achievement" + std::to_string(i), 80);
        SocialPages::AchievementRow r;
        r.row = row;
        // The badge starts in the locked colour, so a row not yet filled does not look unlocked.
        r.badge = &Engine::Ui::AddImage(row, "badge", Engine::ImageShape::Circle, pages.lockedColor, Anchor::Left, {8, 0}, {40, 40});
        // Title and condition between the badge and the state; the condition may take two lines.
        r.title = &Label(row, "title", "", 24, Anchor::StretchTop, {-58, 4}, {-64 - 180, 30});
        r.title->bold = true;
        r.title->wrap = false;
        // The offset moves the text's centre, so the left inset is 244 / 2 - 58 = 64 and the right
        // one 244 / 2 + 58 = 180. That clears the badge, which ends at 48, and the state text,
        // which begins 168 from the right. Downwards, the title's 4 + 30 meets the condition at
        // 34, and 34 + 46 fills the row's 80.
        r.condition = &Label(row, "condition", "", 19, Anchor::StretchTop, {-58, 34}, {-64 - 180, 46});
        r.condition->color = kDim;
        r.state = &Label(row, "state", "", 22, Anchor::Right, {-8, 0}, {160, 40}, HorizontalAlign::Right);
        r.state->bold = true;
        pages.achievementRows.push_back(r);
    }
    Engine::Button& back = BackButton(page);
    SocialPages* p = &pages;
    back.onClick.AddListener([p] { p->OnBackFromScreen(); });
    page.GetComponent<Engine::BackHandler>()->onBack = [p] { p->OnBackFromScreen(); };
    pages.achievementUI = page;
    pages.achievementSummary = &summary;
    page.SetActive(false);
    b.AddPage(page, scroll, true);
}

}  // namespace

// Puts one SocialPages component on the canvas and lets three builders fill its fields, so the
// pages share one state and one way back to the title. It sits on the canvas and not on a page
// because each page is switched off once built. The component must exist before the builders run,
// as their listeners keep its address.
void BuildSocialPages(TitleMenuBuild& b) {
    SocialPages& pages = b.canvas.AddComponent<SocialPages>();
    pages.title = &b.ui;
    BuildSignIn(b, pages);
    BuildLeaderboards(b, pages);
    BuildAchievements(b, pages);
}

// ---- the controls page

void BuildControlsPage(TitleMenuBuild& b) {
    // Like the social pages' component, this one lives on the canvas, so switching the page off
    // leaves it active.
    ControlsPage& controls = b.canvas.AddComponent<ControlsPage>();
    controls.title = &b.ui;
    controls.defaults = DefaultBindings();
    Engine::Panel& panel = StandardPage(b.canvas, "controlsUI");
    Engine::GameObject& page = panel.gameObject();
    Engine::Text& status = Label(page, "statusText", "", 21, Anchor::StretchTop, {0, 14}, {-2 * kPad, 54});
    status.color = kDim;
    status.verticalAlignment = Engine::VerticalAlign::Top;
    Engine::ScrollView& scroll = PageScroll(page, "scroll", 112);
    // The status text may reach down to 14 + 54 = 68, so the list begins at 72. At the bottom, the
    // reset button's 64 units and its margin fit into the 112 left free.
    scroll.rectTransform()->Fill({kPad, kPad, 72, 112});
    Engine::GameObject& list = scroll.content->gameObject();
    list.GetComponent<Engine::LayoutGroup>()->spacing = 6;

    // Columns as shares of the row, so that they fit the narrow portrait page as well.
    constexpr float kLabelEnd = 0.31f, kSlotShare = (1 - kLabelEnd) / 3;
    Engine::GameObject& heads = Row(list, "columns", 30);
    // The list's element type comes from the first entry, the one that names std::tuple; the
    // others are converted to it. Its shares must stay floats: a plain 0 there would make that
    // member an int. With a slot share of 0.69 / 3 = 0.23, KEYS spans two slots, 0.31 to 0.77, and
    // PAD the last one.
    for (auto [name, text, from, to] : {std::tuple{"action", "ACTION", 0.0f, kLabelEnd},
                                        {"keys", "KEYS", kLabelEnd, kLabelEnd + 2 * kSlotShare},
                                        {"pad", "PAD", kLabelEnd + 2 * kSlotShare, 1.0f}})
        InColumn(Caption(heads, name, text, Anchor::TopLeft, {}, {}), from, to, 0, 30);

    // One row per entry, in this order. The table ends with this function, so the action names are
    // copied into strings wherever they are kept; the labels are literals and stay valid.
    const struct {
        std::string_view action;
        const char* label;
    } kActions[] = {
        {Actions::kSteerLeft, "Steer left"}, {Actions::kSteerRight, "Steer right"}, {Actions::kGas, "Gas"},
        {Actions::kBrake, "Brake"},          {Actions::kShiftUp, "Shift up"},       {Actions::kShiftDown, "Shift down"},
        {Actions::kCamera, "Camera"}, {Actions::kReset, "Reset the car"},    {Actions::kPause, "Pause"},
    };
    Engine::Selectable* first = nullptr;
    ControlsPage* page_ = &controls;
    for (const auto& a : kActions) {
        Engine::GameObject& row = Row(list, std::string(a.action), 60);
        Engine::Text& name = InColumn(Label(row, "label", a.label, 24, Anchor::TopLeft, {}, {}), 0, kLabelEnd, 4, 30);
        name.bold = true;
        name.wrap = false;
        // Sticks, triggers and a second pad button are not rebound here; the row says they work it too.
        Engine::Text& axes = InColumn(Label(row, "axes", "", 18, Anchor::TopLeft, {}, {}), 0, kLabelEnd, 34, 22);
        axes.color = kDim;
        axes.wrap = false;
        // Kept together with its action, so that the line can be filled later for the right row.
        controls.alsoLines.push_back({std::string(a.action), &axes});
        // The index counts within a kind, so the pad slot is 0 again. The order must match the
        // column heads, keys before pad, because a slot's column follows from its position here.
        const struct {
            const char* name;
            ControlsPage::SlotKind kind;
            std::size_t index;
        } kSlots[] = {{"key0", ControlsPage::SlotKind::Key, 0},
                      {"key1", ControlsPage::SlotKind::Key, 1},
                      {"pad0", ControlsPage::SlotKind::Pad, 0}};
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& s = kSlots[k];
            Engine::Button& slot = MenuButton(row, s.name, "", Anchor::TopLeft, {}, {});
            // Slot k starts where slot k - 1 ends: 0.31, 0.54 and 0.77, the last ending at 1.
            // InColumn adds the small gaps between them.
            InColumn(slot, kLabelEnd + k * kSlotShare, kLabelEnd + (k + 1) * kSlotShare, 4, 52);
            Engine::Text& label = Engine::Ui::AddText(slot.gameObject(), "label", "", 20, Anchor::Stretch, {}, {-12, 0});
            label.alignment = HorizontalAlign::Center;
            label.wrap = false;
            // Taken before the push, this is the position the new entry will get: 0 to 2 for the
            // first action, 3 to 5 for the second, and 6 * 3 + 1 = 19 for the camera's second key.
            // The listener keeps the number because entries may move in memory as the list grows.
            // The order of controls.slots must not change afterwards, or a button would capture
            // for another slot.
            const std::size_t index = controls.slots.size();
            controls.slots.push_back({&slot, std::string(a.action), a.label, s.kind, s.index});
            slot.onClick.AddListener([page_, index] { page_->BeginCapture(index); });
            // The first slot of the first row becomes the page's first widget for the keys; later
            // slots leave it as it is.
            if (!first) first = &slot;
        }
    }

    Engine::GameObject& sensitivity = Row(list, "sensitivity", 96);
    Engine::Text& sensitivityLabel =
        InColumn(Label(sensitivity, "label", "Steering sensitivity (keys, sticks)", 22, Anchor::TopLeft, {}, {}), 0, 0.8f, 8, 32);
    sensitivityLabel.bold = true;
    sensitivityLabel.wrap = false;
    Engine::Text& value = InColumn(Label(sensitivity, "value", "", 24, Anchor::TopLeft, {}, {}, HorizontalAlign::Right), 0.8f, 1, 8, 32);
    value.color = kGold;
    Engine::Slider& slider = Engine::Ui::AddSlider(sensitivity, "sensitivitySlider", Anchor::StretchTop, {0, 46}, {-16, 44});
    // The range is set before the listener is added, so nothing it does to the slider's value
    // reaches OnSensitivityChanged while the page's fields are still unset.
    slider.minValue = Engine::Input::kMinSteeringSensitivity;
    slider.maxValue = Engine::Input::kMaxSteeringSensitivity;
    // keyStep is a share of the slider's range, hence the division: over a range 2 wide, 0.05
    // would become 0.025. The two limits must differ.
    slider.keyStep = 0.05f / (slider.maxValue - slider.minValue) * 1.0f;  // 0.05 a press
    slider.onValueChanged.AddListener([page_](float v) { page_->OnSensitivityChanged(v); });

    Engine::GameObject& tilt = Row(list, "tilt", 64);
    Engine::Button& centre = InColumn(MenuButton(tilt, "centreTiltButton", "Centre tilt here", Anchor::TopLeft, {}, {}, 22), 0, 0.36f, 4, 56);
    centre.onClick.AddListener([page_] { page_->CentreTilt(); });
    InColumn(Label(tilt, "note", "For tilt steering: hold the device the way you drive, then press.", 19, Anchor::TopLeft, {}, {}),
             0.38f, 1, 4, 56)
        .color = kDim;

    // This button belongs to the page and not to the list, so it stays in place while the bindings
    // scroll.
    Engine::Button& reset = MenuButton(page, "resetBindingsButton", "Reset to defaults", Anchor::BottomRight, {-kPad, -kPad + 4},
                                       {320, 64}, 26);
    reset.onClick.AddListener([page_] { page_->ResetToDefaults(); });
    Engine::Button& back = BackButton(page);
    back.onClick.AddListener([page_] { page_->OnBack(); });
    page.GetComponent<Engine::BackHandler>()->onBack = [page_] { page_->OnBack(); };

    // While a slot waits: a modal note. Esc, a click on Cancel or the timeout give up; pad B is a
    // button to bind while a pad slot waits.
    Engine::Panel& dialog = DialogPanel(b.canvas, "captureDialog", {660, 250});
    // Measured from the dialog's centre, the prompt runs from -95 to 15 and the button below from
    // 35 to 95, so both fit into the 125 units on either side with 20 between them.
    Engine::Text& prompt = Label(dialog.gameObject(), "captureText", "", 30, Anchor::Center, {0, -40}, {600, 110},
                                 HorizontalAlign::Center);
    Engine::Button& cancel = MenuButton(dialog.gameObject(), "captureCancelButton", "Cancel", Anchor::Center, {0, 65}, {240, 60});
    cancel.onClick.AddListener([page_] { page_->CancelCapture(); });
    // Which kind of slot is waiting is asked at each press, as the same dialog serves key and pad
    // slots. While a pad slot waits, back does nothing here, which leaves the Cancel button and
    // the timeout.
    dialog.gameObject().GetComponent<Engine::BackHandler>()->onBack = [page_] {
        if (!page_->capturingPad()) page_->CancelCapture();
    };
    // The dialog hangs on the canvas beside the page, so hiding the page does not hide it and it
    // has to be switched off by itself.
    dialog.gameObject().SetActive(false);

    controls.controlsUI = page;
    controls.sensitivitySlider = &slider;
    controls.sensitivityValue = &value;
    controls.centreTiltButton = &centre;
    controls.statusText = &status;
    controls.captureDialog = dialog.gameObject();
    controls.captureText = &prompt;
    page.SetActive(false);
    // The action and slot tables are not empty, so first is set by now.
    b.AddPage(page, *first, true);

    // The main menu must be built and stored in the title UI before this function runs, since its
    // button is looked up by name here. If there is no such button, nothing is wired and the page
    // is simply not reachable from there.
    if (Engine::Transform* button = b.ui.mainMenuUI->transform().Find("controlsButton"))
        button->gameObject().GetComponent<Engine::Button>()->onClick.AddListener([page_] {
            // Without a global sound object the click is silent, but the page still opens.
            if (SoundEffects* se = SoundEffects::global()) se->PlayAcceptSE();
            page_->Show();
        });
}

}  // namespace Kestrel::Content
