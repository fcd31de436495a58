// Keyboard and pad: focus movement, submit, sliders and scroll views under the focus, back.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/back_handler.h"
#include "ui_fixture.h"

namespace Kestrel::Engine {
namespace {

// Gives each test a fresh grid with a slider below it. Clicks are recorded by name in one string,
// so a test can check both which buttons fired and in what order.
class FocusTest : public UiTest {
protected:
    // A two-column grid of buttons "b00".."b21" (row, column) and a slider under it.
    void SetUp() override {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) {
                const std::string name = "b" + std::to_string(r) + std::to_string(c);
                // Columns are 320 apart for a width of 280 and rows 120 apart for a height of 90,
                // so no buttons overlap and each direction has a clear nearest neighbour.
                Button& b = Ui::AddButton(canvasObject, name, name, Anchor::Top, {c == 0 ? -160.0f : 160.0f, 100.0f + r * 120}, {280, 90});
                // The name is captured by value because the local string dies at the end of each
                // loop pass, long before a click.
                b.onClick.AddListener([this, name] { clicked += name + " "; });
            }
        slider = &Ui::AddSlider(canvasObject, "slider", Anchor::Top, {0, 480}, {600, 60});
        Frames();
    }
    std::string Focused() { return ui.focus() ? ui.focus()->rectTransform()->Path() : "none"; }
    // Runs frames after the press so that its effects are in place before the caller checks them.
    void Nav(NavDirection d) {
        ui.Navigate(d);
        Frames();
    }
    std::string clicked;
    Slider* slider = nullptr;
};

TEST_F(FocusTest, ArrowsMoveToTheNearestWidgetInThatDirectionAndSubmitActivatesIt) {
    EXPECT_EQ(Focused(), "none");
    Nav(NavDirection::Down);
    EXPECT_EQ(Focused(), "b00") << "the first press puts the focus on the first widget";
    EXPECT_TRUE(ui.focusVisible());
    // The second Right has nothing further to the right and leaves the focus on b01. Going up from
    // the centred slider, b20 and b21 are equally far to either side, and b20 is the expected
    // choice.
    const struct { NavDirection d; const char* to; } steps[] = {
        {NavDirection::Right, "b01"}, {NavDirection::Right, "b01"}, {NavDirection::Down, "b11"},
        {NavDirection::Left, "b10"},  {NavDirection::Down, "b20"},  {NavDirection::Down, "slider"},
        {NavDirection::Up, "b20"},    {NavDirection::Up, "b10"},
    };
    for (const auto& s : steps) {
        Nav(s.d);
        EXPECT_EQ(Focused(), s.to);
    }
    ui.Submit();
    Frames();
    EXPECT_EQ(clicked, "b10 ");
    // An explicit neighbour wins over the nearest one.
    auto* b10 = dynamic_cast<Selectable*>(ui.focus());
    // Without this link Down from b10 leads to b20, as the steps above show.
    b10->navDown = ui.FindWidget("slider")->GetComponent<Slider>();
    Nav(NavDirection::Down);
    EXPECT_EQ(Focused(), "slider");
}

TEST_F(FocusTest, TheFirstPressFocusesTheTopCanvasAndArrowsStayOnIt) {
    GameObject& top = Ui::CreateCanvas(rt, "Dialog");
    // Lifts the dialog above the fixture's canvas, so the first press has to pick "yes" although
    // b00 was created earlier.
    top.GetComponent<Canvas>()->sortOrder = 1;
    Ui::AddButton(top, "yes", "Yes", Anchor::Center, {-150, 0}, {200, 80});
    Ui::AddButton(top, "no", "No", Anchor::Center, {150, 0}, {200, 80});
    Frames();
    Nav(NavDirection::Down);
    EXPECT_EQ(Focused(), "yes");
    Nav(NavDirection::Right);
    EXPECT_EQ(Focused(), "no");
    Nav(NavDirection::Down);
    EXPECT_EQ(Focused(), "no") << "the grid of the canvas below is not reached from here";
}

TEST_F(FocusTest, LeftAndRightMoveAFocusedSliderByItsStep) {
    ui.SetFocus(slider);
    slider->set_value(0.5f);
    Nav(NavDirection::Right);
    // One press moves the value by 0.05; the two Left presses then take it from 0.55 to 0.45.
    EXPECT_FLOAT_EQ(slider->value(), 0.55f);
    Nav(NavDirection::Left);
    Nav(NavDirection::Left);
    EXPECT_FLOAT_EQ(slider->value(), 0.45f);
    EXPECT_EQ(Focused(), "slider") << "left and right stay on the slider";
}

TEST_F(FocusTest, HiddenAndDisabledWidgetsAreSkippedAndAPointerHidesTheRing) {
    for (const char* n : {"b10", "b11", "b20"}) ui.FindWidget(n)->gameObject().SetActive(false);
    ui.FindWidget("b21")->GetComponent<Button>()->interactable = false;
    ui.SetFocus(ui.FindWidget("b01")->GetComponent<Button>());
    Nav(NavDirection::Down);
    EXPECT_EQ(Focused(), "slider") << "b11 is hidden and b21 disabled: the slider is next below";
    Click(CenterOf("b00"));
    EXPECT_FALSE(ui.focusVisible());
    EXPECT_EQ(Focused(), "b00") << "a click moves the focus too, so the keys go on from there";
}

TEST_F(FocusTest, BackGoesToTheShownPageThenToTheCanvas) {
    int canvasBack = 0, pageBack = 0;
    canvas.onBack = [&] { ++canvasBack; };
    ui.Back();
    Frames();
    EXPECT_EQ(canvasBack, 1);
    Panel& page = Ui::AddPanel(canvasObject, "optionsUI", Anchor::Stretch, {}, {});
    page.gameObject().AddComponent<BackHandler>().onBack = [&] { ++pageBack; };
    Frames();
    ui.Back();
    Frames();
    EXPECT_EQ(pageBack, 1);
    page.gameObject().SetActive(false);
    ui.Back();
    Frames();
    // A count of 2 and not 3 also proves that the press taken by the page never reached the
    // canvas.
    EXPECT_EQ(canvasBack, 2);
}

TEST_F(FocusTest, UpAndDownScrollAFocusedScrollViewAndFocusInsideOneScrollsItIntoView) {
    // Clears the fixture's widgets away so that the scroll view is the only place the focus can
    // go.
    for (const char* n : {"b00", "b01", "b10", "b11", "b20", "b21", "slider"}) ui.FindWidget(n)->gameObject().SetActive(false);
    ScrollView& readme = Ui::AddScrollView(canvasObject, "readme", Anchor::Center, {}, {600, 300});
    // The 31 line breaks make at least 32 lines, and autoHeight lets the text grow with them,
    // which gives the 300-high view plenty to scroll.
    Text& body = Ui::AddText(readme.content->gameObject(), "tutorialText", std::string(40, 'x') + "\n" + std::string(30, '\n') + "end", 32, Anchor::Center, {}, {0, 0});
    body.autoHeight = true;
    Frames();
    ASSERT_GT(readme.maxScroll(), 300);
    Nav(NavDirection::Down);  // focuses it
    EXPECT_EQ(Focused(), "readme");
    Nav(NavDirection::Down);
    EXPECT_FLOAT_EQ(readme.scrollPosition(), readme.keyStep);
    // A list of buttons inside a scroll view: the focus walks the buttons and the view follows.
    readme.gameObject().SetActive(false);
    ScrollView& list = Ui::AddScrollView(canvasObject, "list", Anchor::Center, {}, {600, 300});
    // Eight rows of 100 need at least 800 in a view of 300, so the last row can only be seen after
    // scrolling.
    for (int i = 0; i < 8; ++i) Ui::AddButton(list.content->gameObject(), "row" + std::to_string(i), "", Anchor::Center, {}, {0, 100});
    Frames();
    // Eight presses end on row7, so the first one lands on row0 and none is spent on the list
    // itself.
    for (int i = 0; i < 8; ++i) Nav(NavDirection::Down);
    EXPECT_EQ(Focused(), "list/content/row7");
    EXPECT_FLOAT_EQ(list.scrollPosition(), list.maxScroll());
    const UiRect row = *ui.WidgetRect("list/content/row7"), view = *ui.WidgetRect("list");
    // Half a unit of slack absorbs rounding in the layout.
    EXPECT_LE(row.bottom(), view.bottom() + 0.5f);
}

TEST_F(FocusTest, TypedTextGoesIntoTheFocusedFieldAndSubmitReportsIt) {
    InputField& name = Ui::AddInputField(canvasObject, "playerName", "Your name", Anchor::Top, {0, 600}, {500, 70});
    name.maxLength = 5;
    std::string submitted, elsewhere;
    name.onSubmit.AddListener([&](const std::string& t) { submitted = t; });
    ui.onTextInput = [&](const std::string& t) { elsewhere += t; };
    Frames();
    ui.TextInput("lost");
    Frames();
    EXPECT_EQ(elsewhere, "lost") << "no field has the focus";
    Click(CenterOf("playerName"));
    ui.TextInput("Zoë");
    // The field holds "Zoë", three letters, so only the space and "A" fit within maxLength 5.
    // EraseText then removes the "A", leaving "Zoë " with its space. The limit counts letters, not
    // bytes: ë takes two bytes in UTF-8, and a byte limit would have stopped after the space.
    ui.TextInput("\x01 Ann");  // control characters are dropped; past five letters nothing goes in
    ui.EraseText();
    ui.Submit();
    Frames();
    EXPECT_EQ(name.text(), "Zoë ");
    EXPECT_EQ(submitted, "Zoë ");
    // The field was added last, so it is the last widget in the dump.
    EXPECT_EQ(ui.Dump()["widgets"].back()["text"], "Zoë ");
    // A field that is no longer interactable must keep its text unchanged when more is typed.
    name.interactable = false;
    ui.TextInput("x");
    Frames();
    EXPECT_EQ(name.text(), "Zoë ");
}

}  // namespace
}  // namespace Kestrel::Engine
