// Every page of the title menus at the sizes the game runs at: nothing shown leaves the screen,
// no two widgets overlap that should not (a widget inside a scroll view counts by the part the
// view shows), and every text fits the box it is laid out in. Checked on the dump's rectangles,
// the same the testing surface gives a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/text.h"
#include "../support/title_fixture.h"

namespace Kestrel {
namespace {

using Engine::UiRect;
using nlohmann::json;

struct Size {
    int w, h;
};

UiRect RectOf(const json& w) {
    const auto& r = w["rect"];
    return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
}

bool Under(const std::string& path, const std::string& ancestor) {
    return path.size() > ancestor.size() && path.compare(0, ancestor.size(), ancestor) == 0 && path[ancestor.size()] == '/';
}

class TitleLayout : public Testing::TitleFixture, public ::testing::WithParamInterface<Size> {
protected:
    TitleLayout() : TitleFixture(GetParam().w, GetParam().h) {}

    // The checks on what is shown now; `page` names it in the failures.
    void Check(const std::string& page) {
        SCOPED_TRACE(page + " at " + std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h));
        const json dump = ui.Dump();
        const float W = static_cast<float>(GetParam().w), H = static_cast<float>(GetParam().h);
        struct Item {
            std::string path, kind;
            UiRect visible;
        };
        std::vector<Item> items;
        std::vector<std::pair<std::string, UiRect>> scrolls, buttons, modals;
        for (const json& w : dump["widgets"]) {
            const std::string path = w["path"], kind = w["kind"];
            UiRect r = RectOf(w);
            if (r.empty()) continue;
            // Inside a scroll view only its visible part counts.
            for (const auto& [sp, sr] : scrolls)
                if (Under(path, sp)) r = r.Intersect(sr);
            if (r.empty()) continue;
            constexpr float kSlack = 0.5f;  // px: edges are rounded to pixels
            EXPECT_TRUE(r.x >= -kSlack && r.y >= -kSlack && r.right() <= W + kSlack && r.bottom() <= H + kSlack)
                << path << " leaves the screen: " << w["rect"].dump();
            if (kind == "scroll") scrolls.push_back({path, r});
            if (kind == "button" || kind == "toggle") buttons.push_back({path, r});
            if (path.ends_with("Dialog")) modals.push_back({path, r});
            // Panels are backgrounds and containers; what sits on them is checked.
            if (kind != "panel") items.push_back({path, kind, r});
            CheckTextFits(path);
        }
        for (std::size_t i = 0; i < items.size(); ++i)
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                const Item &a = items[i], &b = items[j];
                if (Under(b.path, a.path) || Under(a.path, b.path)) continue;  // a label in its button
                // A dialog lies over the page by design: compare within it or outside it.
                bool apart = false;
                for (const auto& [mp, mr] : modals) apart = apart || (Under(a.path, mp) != Under(b.path, mp));
                if (apart) continue;
                const UiRect o = a.visible.Intersect(b.visible);
                EXPECT_LE(o.w * o.h, 1.0f) << a.path << " overlaps " << b.path;
            }
    }

    // A text that does not wrap must be as wide as its box at most; any text as tall.
    void CheckTextFits(const std::string& path) {
        Engine::RectTransform* box = ui.FindWidget(path);
        Engine::Text* text = box ? box->GetComponent<Engine::Text>() : nullptr;
        if (!text || text->autoHeight || text->text().empty()) return;
        const UiRect r = box->pixelRect();
        const Engine::TextLayout& l = text->Layout(ui.fonts(), box->rect().w * box->canvasScale(), box->canvasScale());
        EXPECT_LE(l.width, r.w + 1) << path << " \"" << text->plainText() << "\" is wider than its box";
        EXPECT_LE(l.height, r.h + 1) << path << " \"" << text->plainText() << "\" is taller than its box";
    }

    // Opens a page from the main menu, checks it, and goes back.
    void Page(const std::string& button, const std::string& page) {
        ASSERT_TRUE(Click("mainMenuUI/" + button)) << button;
        Frames(30);  // the page's fade and the placements that follow the screen
        ASSERT_TRUE(Shown(page)) << page;
        Check(page);
    }
    void BackToMain() {
        Back();
        Frames(2);
        ASSERT_TRUE(Shown("mainMenuUI")) << "back did not return to the main menu";
    }
};

TEST_P(TitleLayout, EveryPageFitsTheScreenWithoutOverlaps) {
    Frames(30);
    Check("main menu, first run");
    // Records and a name, so that every list has rows to lay out.
    Json::JsonSaveData& p = profile();
    p.mileage = 4321000;
    for (float d : {8123.5f, 10432.75f, 6021.25f, 9050.0f, 7400.0f}) p.AddRecord(GameMode::Arcade, d);
    for (float t : {125.5f, 3599.999f, 118.0f}) p.AddRecord(GameMode::Run30km, t);
    title().EnterMainMenu();
    Frames(2);
    Check("main menu");
    for (auto [button, page] : {std::pair{"recordsButton", "recordUI"}, {"optionsButton", "optionsUI"},
                                {"readmeButton", "tutorialUI"}, {"settingButton", "settingUI"},
                                {"paintShopButton", "paintUI"}, {"controlsButton", "controlsUI"},
                                {"leaderboardsButton", "signInUI"}}) {
        Page(button, page);
        BackToMain();
    }
    ASSERT_TRUE(Click("mainMenuUI/controlsButton"));
    ASSERT_TRUE(Click("controlsUI/scroll/content/Gas/key1"));
    Check("waiting for a key");
    Back();  // cancels
    BackToMain();

    ASSERT_TRUE(Click("mainMenuUI/leaderboardsButton"));
    ASSERT_TRUE(Click("signInUI/playerNameField"));
    ui.TextInput("Wolfgang Amadeus Mozart!");
    ASSERT_TRUE(Click("signInUI/signInButton"));
    Page("leaderboardsButton", "leaderboardUI");
    BackToMain();
    Page("achievementsButton", "achievementUI");
    BackToMain();
    Back();
    ASSERT_TRUE(Shown("quitDialog"));
    Frames(20);
    Check("the quit dialog");
    Back();

    // A save that fails: its notice, naming the file, below the pages.
    std::filesystem::remove(Program::global()->saveFilePath());
    std::filesystem::create_directories(Program::global()->saveFilePath());  // a directory in the file's place
    ASSERT_TRUE(Click("mainMenuUI/optionsButton"));
    ASSERT_TRUE(Click("optionsUI/MphToggle"));
    Frames(30);
    ASSERT_TRUE(Shown("noticePanel"));
    Check("options with a notice");
    BackToMain();
    Check("main menu with a notice");
}

INSTANTIATE_TEST_SUITE_P(Sizes, TitleLayout,
                         ::testing::Values(Size{800, 600}, Size{1280, 720}, Size{1920, 1080}, Size{720, 1280}),
                         [](const ::testing::TestParamInfo<Size>& size) {
                             return std::to_string(size.param.w) + "x" + std::to_string(size.param.h);
                         });

}  // namespace
}  // namespace Kestrel
