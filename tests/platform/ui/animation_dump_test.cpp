// Widget animations on game and unscaled time, drop shadows in the draw data, and the dump.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/runtime/drop_shadow.h"
#include "platform/ui/widget_animation.h"
#include "ui_fixture.h"

namespace Kestrel::Engine {
namespace {

using AnimationTest = UiTest;

// Both animations are restarted under a time scale of 0, so the only difference between them is
// useUnscaledTime.
TEST_F(AnimationTest, GameTimeAnimationsFreezeWhilePausedAndUnscaledOnesRun) {
    Text& count = Ui::AddText(canvasObject, "count", "3", 200, Anchor::Center, {}, {400, 300});
    WidgetAnimation& hud = count.gameObject().AddComponent<WidgetAnimation>();
    Text& header = Ui::AddText(canvasObject, "HeaderText", "Options", 88, Anchor::Top, {0, 20}, {800, 120});
    WidgetAnimation& menu = header.gameObject().AddComponent<WidgetAnimation>();
    menu.useUnscaledTime = true;
    Frames();
    EXPECT_TRUE(hud.isPlaying()) << "playing from the moment it is shown";
    EXPECT_LT(hud.scale(), 1);
    EXPECT_LT(hud.alpha(), 1);
    rt.time().timeScale = 0;
    // Play() after the pause rewinds the clip, which is why time() can be compared with exactly 0
    // and scale() with the clip's starting scale thirty frames later.
    hud.Play();
    menu.Play();
    Frames(30);
    EXPECT_FLOAT_EQ(hud.time(), 0) << "a pause freezes the HUD's pop";
    EXPECT_FLOAT_EQ(hud.scale(), hud.clip.fromScale);
    EXPECT_FALSE(menu.isPlaying()) << "the menu's pop ran on unscaled time";
    EXPECT_FLOAT_EQ(menu.scale(), 1);
    EXPECT_FLOAT_EQ(menu.alpha(), 1);
    rt.time().timeScale = 1;
    // Eight frames come to about 0.13 s, or 1/60 s a frame. The ten after them bring the clip to
    // about 0.3 s, by which time it must have ended at full scale.
    Frames(8);
    EXPECT_TRUE(hud.isPlaying());
    EXPECT_GT(hud.scale(), 1) << "past full size at 0.13 s: the pop overshoots";
    Frames(10);
    EXPECT_FALSE(hud.isPlaying());
    EXPECT_FLOAT_EQ(hud.scale(), 1);
    // Shown again, it plays again.
    count.gameObject().SetActive(false);
    // No frame runs between this and the check, so activation itself has to start the clip, not a
    // later update.
    count.gameObject().SetActive(true);
    EXPECT_TRUE(hud.isPlaying());
}

TEST_F(AnimationTest, AnEnabledDropShadowAddsATintedCopyBehindTheGraphic) {
    Button& gas = Ui::AddButton(canvasObject, "gas", "", Anchor::Center, {}, {200, 200});
    DropShadow& shadow = gas.gameObject().AddComponent<DropShadow>();
    // The shadow is switched off first to get the vertex count without it from the same scene.
    shadow.set_enabled(false);
    Frames();
    const std::size_t plain = ui.BuildDrawData().vertices.size();
    shadow.set_enabled(true);
    const UiDrawData& d = ui.BuildDrawData();
    // Exact doubling relies on the button being the only thing that yields vertices, hence its
    // empty label.
    EXPECT_EQ(d.vertices.size(), 2 * plain);
    // The copy comes first (behind) in the shadow's colour.
    EXPECT_EQ(d.vertices.front().color >> 24, static_cast<std::uint32_t>(std::lround(255 * 0.5f * gas.normalColor.a)));
    // The top byte checked above is alpha: half of the button's own, so an opaque button gives
    // lround(127.5) = 128. The low 24 bits hold the colour, here black.
    EXPECT_EQ(d.vertices.front().color & 0xFFFFFF, 0u);
}

TEST_F(AnimationTest, TheDumpListsShownWidgetsInDrawingOrderWithTheirState) {
    rt.activeScene();
    Panel& paused = Ui::AddPanel(canvasObject, "pausedUI", Anchor::Center, {}, {600, 400});
    Ui::AddButton(paused.gameObject(), "retryButton", "Retry", Anchor::Center, {0, -60}, {300, 90});
    Ui::AddButton(paused.gameObject(), "resumeButton", "Resume", Anchor::Center, {0, 60}, {300, 90}).interactable = false;
    Ui::AddText(canvasObject, "speed", "<b>123</b> km/h", 64, Anchor::BottomRight, {-20, -20}, {300, 80});
    Ui::AddToggle(canvasObject, "swapToggle", "Swap", Anchor::TopLeft, {0, 0}, {400, 80}).set_isOn(true);
    Ui::AddSlider(canvasObject, "redSlider", Anchor::TopRight, {0, 0}, {400, 60}).set_value(0.25f);
    // Inactive, so it must be missing from the path list below.
    Ui::AddPanel(canvasObject, "hidden", Anchor::Center, {}, {10, 10}).gameObject().SetActive(false);
    ui.SetFocus(ui.FindWidget("pausedUI/retryButton")->GetComponent<Button>());
    rt.time().timeScale = 0;
    Frames();
    const nlohmann::json d = ui.Dump();
    EXPECT_EQ(d["scene"], rt.activeScene()->name());
    EXPECT_EQ(d["width"], 1280);
    EXPECT_EQ(d["height"], 720);
    EXPECT_EQ(d["timeScale"], 0);
    EXPECT_EQ(d["focus"], "pausedUI/retryButton");
    std::vector<std::string> paths;
    for (const auto& w : d["widgets"]) {
        paths.push_back(w["path"]);
        // Every widget has to carry these keys even when they mean nothing for its kind; a panel's
        // value is null rather than left out.
        for (const char* key : {"path", "kind", "text", "rect", "value", "interactable"}) EXPECT_TRUE(w.contains(key)) << key;
        EXPECT_EQ(w.contains("rich"), w["kind"] == "text") << w["path"];
        EXPECT_EQ(w["rect"].size(), 4u);
    }
    // Order is depth first: a parent comes before its children, and siblings follow in the order
    // they were added. Labels of buttons and toggles are widgets of their own, so they shift the
    // indices used below: w[3] is resumeButton because w[2] is the label of retryButton.
    EXPECT_EQ(paths, (std::vector<std::string>{"pausedUI", "pausedUI/retryButton", "pausedUI/retryButton/label", "pausedUI/resumeButton",
                                               "pausedUI/resumeButton/label", "speed", "swapToggle", "swapToggle/label", "redSlider"}));
    const auto& w = d["widgets"];
    EXPECT_EQ(w[0]["kind"], "panel");
    EXPECT_EQ(w[0]["value"], nullptr);
    EXPECT_EQ(w[0]["interactable"], false);
    EXPECT_EQ(w[1]["kind"], "button");
    EXPECT_EQ(w[1]["text"], "Retry");
    EXPECT_EQ(w[1]["interactable"], true);
    EXPECT_EQ(w[3]["interactable"], false);
    EXPECT_EQ(w[5]["text"], "123 km/h");
    EXPECT_EQ(w[5]["rich"], "<b>123</b> km/h");
    // The rect is x, y, width, height with the origin at the top left. The offset of -20 moves the
    // text in from the bottom right corner: 1280 - 300 - 20 = 960 and 720 - 80 - 20 = 620.
    EXPECT_EQ(w[5]["rect"], nlohmann::json({960, 620, 300, 80}));
    EXPECT_EQ(w[6]["value"], true);
    EXPECT_EQ(w[8]["kind"], "slider");
    // 0.25 is exact in binary, so it survives the step from float to JSON number and can be
    // compared for equality.
    EXPECT_EQ(w[8]["value"], 0.25);
}

}  // namespace
}  // namespace Kestrel::Engine
