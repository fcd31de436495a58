// Anchored layout at the screens the game meets, activation, layout groups and text heights.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/aspect_placement.h"
#include "ui_fixture.h"

namespace Kestrel::Engine {
namespace {

using LayoutTest = UiTest;

// One canvas is laid out again for each screen without being rebuilt, so state left over from the
// previous size would show up as a misplaced widget.
TEST_F(LayoutTest, CornersStayInTheirCornersAndTheCentreStaysCentredOnEveryScreen) {
    Ui::AddPanel(canvasObject, "topLeft", Anchor::TopLeft, {20, 20}, {200, 80});
    Ui::AddPanel(canvasObject, "bottomRight", Anchor::BottomRight, {-20, -20}, {200, 80});
    Ui::AddPanel(canvasObject, "center", Anchor::Center, {0, 0}, {400, 200});
    // On a stretching anchor the width is added to the parent's, so 0 means the full width of the
    // canvas.
    Ui::AddPanel(canvasObject, "bar", Anchor::StretchTop, {0, 0}, {0, 60});
    const struct { int w, h; float ppp; } screens[] = {
        {800, 600, 1}, {1280, 720, 1}, {1920, 1080, 1}, {2560, 1440, 2}, {720, 1280, 1},
    };
    for (const auto& s : screens) {
        ui.SetScreen(s.w, s.h, s.ppp);
        Frames();
        const float k = canvas.scaleFactor();
        const std::string at = std::to_string(s.w) + "x" + std::to_string(s.h);
        // The default mode takes the smaller ratio so that the whole reference fits: 800x600 gives
        // min(0.625, 0.833) = 0.625 and 720x1280 gives 0.5625. Pixels per point do not enter here.
        EXPECT_FLOAT_EQ(k, std::min(s.w / 1280.0f, s.h / 720.0f)) << at;
        const UiRect tl = *ui.WidgetRect("topLeft"), br = *ui.WidgetRect("bottomRight");
        const UiRect c = *ui.WidgetRect("center"), bar = *ui.WidgetRect("bar");
        // Margins scale with the canvas: on the upright screen 20 units are 11.25 pixels. The
        // tolerance of one pixel leaves room for edges placed on whole pixels.
        EXPECT_NEAR(tl.x, 20 * k, 1) << at;
        EXPECT_NEAR(tl.y, 20 * k, 1) << at;
        EXPECT_NEAR(br.right(), s.w - 20 * k, 1) << at;
        EXPECT_NEAR(br.bottom(), s.h - 20 * k, 1) << at;
        EXPECT_NEAR(c.center().x, s.w / 2.0f, 1) << at;
        EXPECT_NEAR(c.center().y, s.h / 2.0f, 1) << at;
        EXPECT_NEAR(c.w, 400 * k, 1) << at;
        EXPECT_EQ(bar.x, 0) << at;
        EXPECT_EQ(bar.w, s.w) << at;
        for (const UiRect& r : {tl, br, c, bar}) {
            EXPECT_GE(r.x, 0) << at;
            EXPECT_GE(r.y, 0) << at;
            EXPECT_LE(r.right(), s.w) << at;
            EXPECT_LE(r.bottom(), s.h) << at;
        }
    }
}

TEST_F(LayoutTest, ScaleModesMatchWidthOrHeightOrKeepPointsConstant) {
    // Match 0 uses the width ratio alone and 1 the height ratio alone. At 0.5 the two are blended
    // by powers: 2560x720 has ratios 2 and 1, giving 2^0.5 * 1^0.5 = 1.414. ConstantPixelSize
    // takes the pixels per point, and Expand the smaller of 1.5 and 1.
    const struct { CanvasScaleMode mode; float match; int w, h; float ppp, scale; } cases[] = {
        {CanvasScaleMode::MatchWidthOrHeight, 0, 720, 1280, 1, 720 / 1280.0f},
        {CanvasScaleMode::MatchWidthOrHeight, 1, 720, 1280, 1, 1280 / 720.0f},
        {CanvasScaleMode::MatchWidthOrHeight, 0.5f, 2560, 720, 1, std::sqrt(2.0f)},
        {CanvasScaleMode::ConstantPixelSize, 0, 2560, 1440, 2, 2},
        {CanvasScaleMode::Expand, 0, 1920, 720, 1, 1},
    };
    for (const auto& c : cases) {
        canvas.scaleMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        ui.SetScreen(c.w, c.h, c.ppp);
        Frames();
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f) << static_cast<int>(c.mode) << " at " << c.w << "x" << c.h;
        // The canvas rect is in units, so multiplying by the scale must give the screen's pixel
        // width in each mode.
        EXPECT_NEAR(canvas.rect().w * canvas.scaleFactor(), c.w, 0.01f);
    }
}

// A layout with a portrait reference and placements for it: upright, the narrower reference gives
// larger units, and each widget takes its portrait placement in the frame the screen turns.
TEST_F(LayoutTest, APortraitReferenceAndPlacementsTakeOverWhenTheScreenStandsUpright) {
    // Upright, 720x1280 scales by min(720 / 760, 1) = 0.947. The landscape reference of 1280x720
    // would give only 0.5625.
    canvas.portraitReferenceResolution = {760, 1280};
    Panel& page = Ui::AddPanel(canvasObject, "page", Anchor::Left, {40, 0}, {600, 400});
    auto& placement = page.gameObject().AddComponent<AspectPlacement>();
    placement.landscape = {Anchor::Left, {40, 0}, {600, 400}};
    // The negative y lifts the page 40 units off the bottom edge, so its top is 40 + 500 = 540
    // units above it. Its x comes from centring: (760 - 680) / 2 = 40 units.
    placement.portrait = {Anchor::Bottom, {0, -40}, {680, 500}};
    // The screens go landscape, portrait, landscape, so the way back is tested too. In the last,
    // Left centres the page vertically: (1080 - 600) / 2 = 240.
    const struct {
        int w, h;
        float scale;
        UiRect page;  // pixels
    } cases[] = {
        {1280, 720, 1, {40, 160, 600, 400}},
        {720, 1280, 720 / 760.0f, {720 / 760.0f * 40, 1280 - 540 * 720 / 760.0f, 680 * 720 / 760.0f, 500 * 720 / 760.0f}},
        {1920, 1080, 1.5f, {60, 240, 900, 600}},
    };
    for (const auto& c : cases) {
        ui.SetScreen(c.w, c.h);
        // A single frame after the resize must be enough for both the new scale and the new
        // placement.
        Frames();
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h;
        const UiRect r = *ui.WidgetRect("page");
        EXPECT_NEAR(r.x, c.page.x, 1.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.y, c.page.y, 1.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.w, c.page.w, 1.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(r.h, c.page.h, 1.01f) << c.w << "x" << c.h;
        EXPECT_EQ(placement.portraitNow(), c.h > c.w);
    }
}

TEST_F(LayoutTest, AResizeIsFollowedAtTheNextLayout) {
    Ui::AddPanel(canvasObject, "corner", Anchor::BottomRight, {0, 0}, {100, 100});
    Frames();
    EXPECT_EQ(ui.WidgetRect("corner")->right(), 1280);
    ui.SetScreen(1920, 1080);
    // WidgetRect brings the layout up to date itself, so no frame is needed between a resize and
    // the question.
    EXPECT_EQ(ui.WidgetRect("corner")->right(), 1920) << "asked before any frame ran";
    // Without an explicit screen the layer follows the input's screen size.
    ui.FollowInputScreen();
    // The input's size counts only after FollowInputScreen, because the size given to SetScreen
    // takes precedence until then.
    rt.input().SetScreenSize(800, 600);
    Frames();
    EXPECT_EQ(ui.WidgetRect("corner")->bottom(), 600);
}

TEST_F(LayoutTest, DeactivatingAnObjectHidesItsWidgetsAndActivatingShowsThemAgain) {
    Panel& paused = Ui::AddPanel(canvasObject, "pausedUI", Anchor::Center, {0, 0}, {600, 400});
    Button& retry = Ui::AddButton(paused.gameObject(), "retryButton", "Retry", Anchor::Center, {0, 0}, {300, 90});
    int clicks = 0;
    retry.onClick.AddListener([&] { ++clicks; });
    Frames();
    EXPECT_TRUE(ui.FindWidget("pausedUI/retryButton"));
    // AddButton makes the caption a child object named label, and paths join object names with
    // slashes below the canvas.
    EXPECT_TRUE(ui.FindWidget("pausedUI/retryButton/label"));
    // Taken while the button is shown, because a hidden widget has no rect to ask for.
    const Vec2 at = CenterOf("pausedUI/retryButton");
    paused.gameObject().SetActive(false);
    // Hiding applies at once to the object and everything below it, with no frame in between.
    EXPECT_FALSE(ui.FindWidget("pausedUI"));
    EXPECT_FALSE(ui.FindWidget("pausedUI/retryButton"));
    Click(at);
    EXPECT_EQ(clicks, 0) << "a hidden button takes nothing";
    paused.gameObject().SetActive(true);
    Click(at);
    EXPECT_EQ(clicks, 1);
}

TEST_F(LayoutTest, AColumnStacksItsShownChildrenAndFitsTheirHeight) {
    GameObject& column = Ui::CreateWidget(canvasObject, "column", Anchor::Top, {0, 100}, {400, 0});
    LayoutGroup& g = column.AddComponent<LayoutGroup>();
    g.spacing = 10;
    g.padding = UiPadding::All(5);
    // The column's own height of 0 is replaced by the sum of its children, gaps and padding, here
    // 5 + 80 + 10 + 60 + 10 + 40 + 5 = 210.
    g.fitContent = true;
    Ui::AddButton(column, "a", "A", Anchor::Center, {}, {0, 80});
    Button& b = Ui::AddButton(column, "b", "B", Anchor::Center, {}, {0, 60});
    Ui::AddButton(column, "c", "C", Anchor::Center, {}, {0, 40});
    Frames();
    EXPECT_EQ(ui.WidgetRect("column")->h, 5 + 80 + 10 + 60 + 10 + 40 + 5);
    EXPECT_EQ(ui.WidgetRect("column")->y, 100) << "fitted from its top, where its pivot is";
    EXPECT_EQ(ui.WidgetRect("column/b")->y, 100 + 5 + 80 + 10);
    // The column is centred, so it starts at (1280 - 400) / 2 = 440. Children asking for no width
    // get the inner width, 400 - 2 * 5 = 390.
    EXPECT_EQ(ui.WidgetRect("column/c")->x, 440 + 5);
    EXPECT_EQ(ui.WidgetRect("column/c")->w, 390);
    // Without b, c moves up from 265 to 195, because both the child's height and its gap drop out.
    b.gameObject().SetActive(false);
    Frames();
    EXPECT_EQ(ui.WidgetRect("column/c")->y, 100 + 5 + 80 + 10) << "a hidden child leaves no gap";
}

TEST_F(LayoutTest, AutoHeightTextGrowsWithItsLinesAndWrapsToItsWidth) {
    Text& t = Ui::AddText(canvasObject, "body", "one", 32, Anchor::TopLeft, {0, 0}, {300, 10});
    // Overrides the height of 10 given above, while the width of 300 stays and sets where lines
    // wrap.
    t.autoHeight = true;
    Frames();
    // The height of a single line at size 32 is the yardstick for the checks below, so they do not
    // depend on the font's exact metrics.
    const float one = ui.WidgetRect("body")->h;
    EXPECT_GT(one, 32);
    EXPECT_LT(one, 48);
    t.set_text("one\r\ntwo\nthree");
    Frames();
    EXPECT_NEAR(ui.WidgetRect("body")->h, 3 * one, 3) << "CR LF and LF each break a line";
    t.set_text("a line of words that is far too long for three hundred units of width");
    Frames();
    EXPECT_GE(ui.WidgetRect("body")->h, 3 * one - 3) << "wrapped to its width";
    // The right edge of a glyph may pass the wrap width by one unit at most.
    for (const LaidGlyph& g : t.Layout(ui.fonts(), 300, 1).glyphs) EXPECT_LE(g.x + g.w, 301);
}

}  // namespace
}  // namespace Kestrel::Engine
