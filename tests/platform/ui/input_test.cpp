// Pointer input: clicks, held presses, several fingers, capture, disabled widgets, sliders,
// toggles and scroll views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace Kestrel::Engine {
namespace {

using InputTest = UiTest;

// The frame count in the click entry pins the timing: frame 1 lays out, frame 2 delivers the
// press, and frame 3 delivers the release and the click.
TEST_F(InputTest, AClickFiresPressReleaseAndClickInOrderAndTheHandlerRunsBeforeFrameHooks) {
    Button& b = Ui::AddButton(canvasObject, "pauseButton", "II", Anchor::Center, {}, {200, 100});
    std::vector<std::string> log;
    b.onPress.AddListener([&] { log.push_back("press"); });
    b.onRelease.AddListener([&] { log.push_back("release"); });
    b.onClick.AddListener([&] { log.push_back("click@" + std::to_string(rt.time().frameCount)); });
    Frames();
    const Vec2 c = CenterOf("pauseButton");
    // Both events are queued before a frame runs. The queue holds the release back, so even a tap
    // shorter than a frame is seen as held for one.
    ui.PointerDown(UiLayer::kMousePointer, c);
    ui.PointerUp(UiLayer::kMousePointer, c);
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"press"})) << "the release waits for the next frame";
    EXPECT_TRUE(b.held());
    Frames();
    EXPECT_EQ(log, (std::vector<std::string>{"press", "release", "click@3"}));
    EXPECT_FALSE(b.held());
}

TEST_F(InputTest, SlidingOffABeforeReleasingIsNoClickButStillAReleaseOfTheHeldPedal) {
    // The button covers x 1100..1260 and y 480..700, so the release at (100, 100) is far outside
    // it.
    Button& gas = Ui::AddButton(canvasObject, "gas", "", Anchor::BottomRight, {-20, -20}, {160, 220});
    int clicks = 0, releases = 0;
    gas.onClick.AddListener([&] { ++clicks; });
    gas.onRelease.AddListener([&] { ++releases; });
    Frames();
    const Vec2 c = CenterOf("gas");
    ui.PointerDown(3, c);
    ui.PointerMove(3, {100, 100});
    ui.PointerUp(3, {100, 100});
    // Two frames, because the release is delivered one frame after the press.
    Frames(2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(releases, 1);
}

TEST_F(InputTest, TwoFingersAtOnceAThumbOnTheGasAndASwipeElsewhere) {
    // Gas spans x 1100..1260 and brake 920..1080 at the same height, so they do not overlap, and
    // (400, 300) touches neither.
    Button& gas = Ui::AddButton(canvasObject, "gas", "", Anchor::BottomRight, {-20, -20}, {160, 220});
    Button& brake = Ui::AddButton(canvasObject, "brake", "", Anchor::BottomRight, {-200, -20}, {160, 220});
    int gasDown = 0, gasUp = 0, brakeDown = 0;
    gas.onPress.AddListener([&] { ++gasDown; });
    gas.onRelease.AddListener([&] { ++gasUp; });
    brake.onPress.AddListener([&] { ++brakeDown; });
    Frames();
    ui.PointerDown(1, CenterOf("gas"));
    ui.PointerDown(2, {400, 300});  // the swipe finger lands on nothing
    Frames();
    // Capture and landing are tracked per pointer id: finger 1 holds the gas while finger 2 stays
    // free for the game.
    EXPECT_TRUE(ui.IsPointerCaptured(1));
    EXPECT_TRUE(ui.PressLandedOnWidget(1));
    EXPECT_FALSE(ui.IsPointerCaptured(2));
    EXPECT_FALSE(ui.PressLandedOnWidget(2)) << "the game may treat it as a swipe";
    EXPECT_EQ(ui.capturedPointers(), std::vector<int>{1});
    ui.PointerMove(2, {400, 100});
    ui.PointerUp(2, {400, 100});
    ui.PointerMove(1, CenterOf("brake"));  // a captured press stays with the gas
    Frames();
    EXPECT_EQ(gasDown, 1);
    EXPECT_EQ(gasUp, 0);
    EXPECT_EQ(brakeDown, 0);
    // A second finger on the held gas is one press; it is released when the last lifts.
    ui.PointerDown(4, CenterOf("gas"));
    Frames();
    // Pointer 4 still holds the gas, so lifting pointer 1 must not fire onRelease. Only the last
    // lift does.
    ui.PointerUp(1, CenterOf("gas"));
    Frames();
    EXPECT_EQ(gasDown, 1);
    EXPECT_EQ(gasUp, 0);
    ui.PointerUp(4, CenterOf("gas"));
    Frames();
    EXPECT_EQ(gasUp, 1);
    EXPECT_TRUE(ui.PressLandedOnWidget(1)) << "remembered until that pointer presses again";
}

TEST_F(InputTest, DisabledOrHiddenWidgetsTakeNothingAndAHeldButtonThatGoesAwayIsReleased) {
    // Both buttons are centred, so the middle of the 200 square is also inside the 300 one, and
    // only stacking order and interactable decide who gets the press.
    Button& under = Ui::AddButton(canvasObject, "under", "", Anchor::Center, {}, {300, 300});
    Button& over = Ui::AddButton(canvasObject, "over", "", Anchor::Center, {}, {200, 200});
    int underClicks = 0, overClicks = 0, overReleases = 0;
    under.onClick.AddListener([&] { ++underClicks; });
    over.onClick.AddListener([&] { ++overClicks; });
    over.onRelease.AddListener([&] { ++overReleases; });
    Frames();
    const Vec2 c = CenterOf("over");
    Click(c);
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(underClicks, 0) << "the widget on top takes the press";
    over.interactable = false;
    Click(c);
    EXPECT_EQ(overClicks, 1);
    EXPECT_EQ(underClicks, 1) << "a disabled widget lets the press through";
    over.interactable = true;
    ui.PointerDown(7, c);
    Frames();
    // No PointerUp has been sent yet. Hiding the object must itself end the press, or a pedal
    // would stay held behind the menu.
    over.gameObject().SetActive(false);  // the pause menu hides the pedals while one is held
    Frames();
    // One release came from the first click and one from hiding. The click made while the button
    // was disabled adds none.
    EXPECT_EQ(overReleases, 2) << "the hidden pedal is released";
    EXPECT_FALSE(ui.IsPointerCaptured(7));
    EXPECT_TRUE(ui.PressLandedOnWidget(7)) << "and the rest of that press is still no swipe";
    ui.PointerUp(7, c);
    Frames();
    // Still the single click from before: lifting a finger over a widget that did not take its
    // press is no click.
    EXPECT_EQ(underClicks, 1);
}

TEST_F(InputTest, SlidersReportEveryChangeAlsoFromCodeAndFollowADrag) {
    Slider& s = Ui::AddSlider(canvasObject, "redSlider", Anchor::Center, {}, {600, 60});
    std::vector<float> reports;
    s.onValueChanged.AddListener([&](float v) { reports.push_back(v); });
    // The first 0.2 is reported, its repeat is not, 7 is clamped to 1 and reported, and
    // SetValueWithoutNotify stores 0.5 silently. That leaves two reports.
    s.set_value(0.2f);
    s.set_value(0.2f);  // no change, no report
    s.set_value(7);
    s.SetValueWithoutNotify(0.5f);
    EXPECT_EQ(reports, (std::vector<float>{0.2f, 1.0f})) << "clamped into 0..1";
    reports.clear();
    Frames();
    // SlideWidget only queues pointer input and returns whether it found the widget, so the value
    // changes in the frames that follow.
    ASSERT_TRUE(ui.SlideWidget("redSlider", 0.75f));
    Frames(2);
    EXPECT_NEAR(s.value(), 0.75f, 1e-4f);
    ASSERT_FALSE(reports.empty());
    EXPECT_NEAR(reports.back(), 0.75f, 1e-4f);
    // The range can change on a live slider. With whole numbers 3.4 becomes 3, and the 8 passed to
    // SlideWidget is a value in the slider's own range, not a fraction of its track.
    s.minValue = 0;
    s.maxValue = 10;
    s.wholeNumbers = true;
    s.set_value(3.4f);
    EXPECT_EQ(s.value(), 3);
    ASSERT_TRUE(ui.SlideWidget("redSlider", 8));
    Frames(2);
    EXPECT_EQ(s.value(), 8);
    EXPECT_FALSE(ui.SlideWidget("nowhere", 1));
}

TEST_F(InputTest, TogglesFlipOnClickAndReportChangesFromCode) {
    Toggle& t = Ui::AddToggle(canvasObject, "MphToggle", "Miles per hour", Anchor::Center, {}, {600, 80});
    std::vector<bool> reports;
    t.onValueChanged.AddListener([&](bool on) { reports.push_back(on); });
    Frames();
    ASSERT_TRUE(ui.ClickWidget("MphToggle"));
    Frames(2);
    EXPECT_TRUE(t.isOn());
    // The click has already turned it on, so setting true changes nothing and is not reported.
    // Setting false is reported, and SetIsOnWithoutNotify is silent, which leaves true then false.
    t.set_isOn(true);
    t.set_isOn(false);
    t.SetIsOnWithoutNotify(true);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(InputTest, AScrollViewClipsItsContentScrollsByWheelAndDragAndADragIsNoClick) {
    ScrollView& sv = Ui::AddScrollView(canvasObject, "list", Anchor::Center, {}, {600, 300});
    GameObject& content = sv.content->gameObject();
    std::vector<Button*> rows;
    int clicks = 0;
    for (int i = 0; i < 10; ++i) {
        // The rows ask for no width and no position. The view's content stacks them, 100 high with
        // gaps of 8, so a row starts every 108 units.
        rows.push_back(&Ui::AddButton(content, "row" + std::to_string(i), "Row " + std::to_string(i), Anchor::Center, {}, {0, 100}));
        rows.back()->onClick.AddListener([&clicks] { ++clicks; });
    }
    Frames();
    // Content height less the viewport: 1000 + 72 - 300 = 772.
    EXPECT_NEAR(sv.maxScroll(), 10 * 100 + 9 * 8 - 300, 0.5f);
    const UiRect view = *ui.WidgetRect("list");
    // The view covers y 210..510 and row 5 starts at 210 + 5 * 108 = 750. Rects are reported for
    // clipped widgets too.
    const UiRect row5 = *ui.WidgetRect("list/content/row5");
    EXPECT_GT(row5.y, view.bottom()) << "below the viewport";
    // Clipped rows take no press: a click where row 5 would be (outside the view) hits nothing.
    Click({row5.center().x, std::min(row5.center().y, 719.0f)});
    EXPECT_EQ(clicks, 0);
    ui.Scroll(view.center(), -2);  // two notches toward the bottom
    Frames();
    EXPECT_FLOAT_EQ(sv.scrollPosition(), 2 * sv.wheelStep);
    // A drag that starts on a row scrolls instead of clicking it.
    const Vec2 start = view.center();
    // The press gets a frame of its own before the move. The finger goes up by 80 and the content
    // follows it, so the scroll position grows by 80 on top of the two wheel notches.
    ui.PointerDown(1, start);
    Frames();
    ui.PointerMove(1, {start.x, start.y - 80});
    ui.PointerUp(1, {start.x, start.y - 80});
    Frames(2);
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(sv.scrollPosition(), 2 * sv.wheelStep + 80);
    // Clicking a row far down scrolls it into view first, as a player would.
    ASSERT_TRUE(ui.ClickWidget("list/content/row9"));
    Frames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_FLOAT_EQ(sv.scrollPosition(), sv.maxScroll());
}

TEST_F(InputTest, AModalPanelTakesEveryPress) {
    Button& behind = Ui::AddButton(canvasObject, "behind", "", Anchor::TopLeft, {0, 0}, {200, 100});
    int clicks = 0;
    behind.onClick.AddListener([&] { ++clicks; });
    // The dialog covers 440..840 by 210..510 while the clicks go to (100, 50), on the button. A
    // modal panel therefore blocks presses outside its own rect as well.
    Panel& dialog = Ui::AddPanel(canvasObject, "quitDialog", Anchor::Center, {}, {400, 300});
    dialog.modal = true;
    Frames();
    Click({100, 50});
    EXPECT_EQ(clicks, 0);
    // The blocked press still counts as landing on a widget, so the game does not take it for a
    // swipe.
    EXPECT_TRUE(ui.PressLandedOnWidget(UiLayer::kMousePointer));
    dialog.gameObject().SetActive(false);
    Click({100, 50});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace Kestrel::Engine
