/*
 * Gives the local social platform its screens, drawn as pages of the title. OnStart hands the
 * platform three callbacks; when it calls one, the matching Show method opens the page through the
 * title and fills its widgets. Results and achievements are read from the profile each time their
 * page opens, so nothing is cached here. The ways out lead back through the title to the main
 * menu, and OnDestroy withdraws the callbacks.
 */
#include "ui/social_pages.h"

#include "core/program.h"
#include "platform/runtime/local_social_platform.h"
#include "platform/runtime/runtime.h"
#include "platform/text/format.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "presentation/background_music.h"
#include "ui/achievements.h"
#include "ui/time_formatter.h"
#include "ui/title_ui.h"

namespace Kestrel {

namespace {

// Null when the platform is of another kind; the callers then skip their work with it.
Engine::LocalSocialPlatform* Local(Engine::Runtime& rt) {
    return dynamic_cast<Engine::LocalSocialPlatform*>(Engine::SocialPlatform::Of(rt));
}

// A widget that isn't set is skipped, so a page can do without some of its texts.
void SetText(const Engine::Ref<Engine::Text>& t, std::string s) {
    if (Engine::Text* text = t.get()) text->set_text(std::move(s));
}

// The value is a distance or a time depending on the mode, so it has to be shown through
// ResultText with the same mode.
struct Entry {
    float value;
    std::string date;
};

// The mode's list as stored (best first), as values and dates.
std::vector<Entry> Entries(const Json::JsonSaveData& p, GameMode mode) {
    std::vector<Entry> out;
    // The two kinds of record name their value differently, hence one lambda for each.
    auto distances = [&](const auto& list) {
        for (const auto& r : list) out.push_back({r.distance, r.dateTime});
    };
    auto times = [&](const auto& list) {
        for (const auto& r : list) out.push_back({r.time, r.dateTime});
    };
    switch (mode) {
        case GameMode::Arcade: distances(p.arcadeRecords); break;
        case GameMode::RunFor1Minutes: distances(p.runFor1MinutesRecords); break;
        case GameMode::RunFor3Minutes: distances(p.runFor3MinutesRecords); break;
        case GameMode::RunFor5Minutes: distances(p.runFor5MinutesRecords); break;
        case GameMode::Run5km: times(p.run5kmRecords); break;
        case GameMode::Run10km: times(p.run10kmRecords); break;
        case GameMode::Run30km: times(p.run30kmRecords); break;
        // No list is read for this mode, so the result is empty.
        case GameMode::FreeRoam: break;
    }
    return out;
}

}  // namespace

void SocialPages::OnStart() {
    Engine::LocalSocialPlatform* local = Local(runtime());
    if (!local) return;
    // The callbacks hold this component's address, so they must not outlive it; OnDestroy clears
    // them.
    local->screens.askName = [this] { ShowSignIn(); };
    local->screens.leaderboards = [this] { ShowLeaderboards(); };
    local->screens.achievements = [this] { ShowAchievements(); };
}

void SocialPages::OnDestroy() {
    Engine::LocalSocialPlatform* local = Local(runtime());
    if (!local) return;
    local->CancelSignIn();
    local->screens = {};
}

// ---------------------------------------------------------------- sign-in

void SocialPages::ShowSignIn() {
    if (!title || !signInUI) return;
    title->ShowOtherPage(*signInUI, signInHeaderText);
    SetText(signInMessage, "Type the name your results go by on this device, or sign in as " + defaultPlayerName + ".");
    if (Engine::InputField* field = playerNameField.get()) {
        field->set_text("");
        // The default name is only a hint, and the text stays empty; OnSignInSubmitted puts in the
        // same name when nothing is typed.
        field->placeholder = defaultPlayerName;
    }
}

void SocialPages::OnSignInSubmitted() {
    Engine::LocalSocialPlatform* local = Local(runtime());
    if (!local || !playerNameField) return;
    const std::string& typed = playerNameField->text();
    // Spaces alone count as blank: "  " signs in under the default name, while " x " is passed on
    // as typed.
    const bool blank = typed.find_first_not_of(' ') == std::string::npos;
    const std::string why = local->SubmitName(blank ? defaultPlayerName : typed);
    // A text coming back is the reason for a refusal. The page stays open with it in red, so the
    // player can try another name.
    if (!why.empty()) {
        SetText(signInMessage, "<color=#FF5A5A>" + why + "</color>");
        return;
    }
    if (SoundEffects* se = SoundEffects::global()) se->PlayAcceptSE();
    if (title) title->EnterMainMenu();
}

void SocialPages::OnSignInCancelled() {
    // The return to the menu below doesn't depend on this, so the page can be left with any
    // platform.
    if (Engine::LocalSocialPlatform* local = Local(runtime())) local->CancelSignIn();
    if (title) title->EnterMainMenuNegative();
}

void SocialPages::OnBackFromScreen() {
    if (title) title->EnterMainMenuNegative();
}

// ---------------------------------------------------------------- leaderboards

std::string SocialPages::ResultText(GameMode mode, float value) {
    // These must be the modes that Entries reads with times(); a timed mode left out would show
    // its time as metres. A distance of 1234.56 reads "1234.6 m".
    const bool byTime = mode == GameMode::Run5km || mode == GameMode::Run10km || mode == GameMode::Run30km;
    return byTime ? TimeFormatter::Format(value) : Engine::Format("{0:f1} m", value);
}

void SocialPages::ShowLeaderboards() {
    if (!title || !leaderboardUI || !Program::global()) return;
    title->ShowOtherPage(*leaderboardUI, leaderboardHeaderText);
    const Engine::SocialPlatform* social = Engine::SocialPlatform::Of(runtime());
    SetText(leaderboardPlayer, "Best five of each mode for <b>" + (social ? social->userName() : std::string()) + "</b>");
    const Json::JsonSaveData& profile = Program::global()->saveData();
    for (LeaderboardSection& section : sections) {
        const std::vector<Entry> entries = Entries(profile, section.mode);
        for (std::size_t i = 0; i < section.rows.size(); ++i) {
            LeaderboardRow& row = section.rows[i];
            if (!row.row) continue;
            // The scene's rows set how many results can show. With five rows and two entries, the
            // first two are filled and the other three hidden, so no old text stays visible.
            row.row->SetActive(i < entries.size());
            if (i >= entries.size()) continue;
            SetText(row.rank, TitleUI::IntToOrdinal(static_cast<std::int32_t>(i + 1)));
            SetText(row.value, ResultText(section.mode, entries[i].value));
            SetText(row.date, entries[i].date);
        }
        if (section.noData) section.noData->SetActive(entries.empty());
    }
}

// ---------------------------------------------------------------- achievements

void SocialPages::ShowAchievements() {
    if (!title || !achievementUI || !Program::global()) return;
    title->ShowOtherPage(*achievementUI, achievementHeaderText);
    const std::vector<Achievement> list = Achievements(Program::global()->saveData());
    int unlocked = 0;
    for (std::size_t i = 0; i < achievementRows.size(); ++i) {
        AchievementRow& row = achievementRows[i];
        if (!row.row) continue;
        row.row->SetActive(i < list.size());
        if (i >= list.size()) continue;
        const Achievement& a = list[i];
        // Counted only where a row exists, while the summary's total is the whole list, so the
        // page needs a row for each achievement.
        unlocked += a.unlocked;
        SetText(row.title, a.title);
        // Progress is optional: "Drive 10 km" with "4 km" reads "Drive 10 km  (4 km)", and without
        // it no empty brackets appear.
        SetText(row.condition, a.progress.empty() ? a.condition : a.condition + "  (" + a.progress + ")");
        SetText(row.state, a.unlocked ? "Unlocked" : "Locked");
        if (Engine::Text* state = row.state.get()) state->color = a.unlocked ? unlockedColor : lockedColor;
        if (Engine::Image* badge = row.badge.get()) badge->color = a.unlocked ? unlockedColor : lockedColor;
    }
    SetText(achievementSummary, Engine::Format("{0} of {1} unlocked", unlocked, static_cast<int>(list.size())));
}

}  // namespace Kestrel
