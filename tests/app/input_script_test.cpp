// Input scripts: what a line may say, and a script played through the headless pump's device
// input into a small interface, the way `kestrel --input-script` plays it.
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/frame_pump.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_layer.h"
#include "../support/temp_dir.h"

namespace Kestrel::App {
namespace {

using Kind = ScriptAction::Kind;

// Each row gives Parse one bad script and the beginning of the message it must return. The first
// row has a good line, a comment and an empty line ahead of the misspelt action, so the expected 4
// shows that skipped lines still count towards the number.
TEST(InputScript, AMalformedLineIsNamedByItsNumberAndWhatIsWrong) {
    const struct {
        const char* script;
        const char* error;  // the start of the message
    } cases[] = {
        {"0 key Up\n# fine\n\n1.5 kye Up\n", "line 4: unknown action 'kye'"},
        {"soon key Up", "line 1: a line starts with the seconds since start-up, not 'soon'"},
        {"-1 quit", "line 1: a line starts with the seconds"},
        {"1", "line 1: an action follows the seconds"},
        {"1 key Nope", "line 1: key unknown key 'Nope'"},
        {"1 keydown", "line 1: keydown needs a key name"},
        {"1 click 10", "line 1: click needs X Y"},
        {"1 wheel 10 10", "line 1: wheel needs X Y NOTCHES"},
        {"1 wheel 10 10 up", "line 1: wheel a turn of the wheel is a number of notches"},
        {"1 mousemove 10 -3", "line 1: mousemove a pixel coordinate is a number from 0 up"},
        {"1 touchdown -1 10 10", "line 1: touchdown a finger's ID is a whole number"},
        {"1 pad jump", "line 1: pad unknown controller button 'jump'"},
        {"1 padaxis leftx 2", "line 1: padaxis the value of a stick is -1..1"},
        {"1 padaxis righttrigger -0.5", "line 1: padaxis the value of a trigger is 0..1"},
        {"1 tilt 0 0 nan", "line 1: tilt a tilt is a number of g"},
        {"1 resize 10 10", "line 1: resize a size is two whole numbers of pixels from 16 to 8192"},
        {"1 dump", "line 1: dump needs a file name"},
        {"1 slide-widget pausedUI/x", "line 1: slide-widget needs PATH VALUE"},
        {"1 quit now", "line 1: quit needs nothing more"},
    };
    for (const auto& c : cases) {
        // A fresh script and error for each row, so a message left by the row before cannot
        // satisfy this one.
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.script, script, error)) << c.script;
        // rfind with position 0 can match at the very start and nowhere else, which makes this a
        // prefix test: the rest of the message is free to change.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << "\n -> " << error;
    }
}

TEST(InputScript, ReadsEveryActionInTimeOrderWithCommentsNamesAndTheRestOfTheLine) {
    InputScript s;
    std::string error;
    // The lines are out of time order on purpose: 2, 0.5, 1, 1, 2, 3 must come out as 0.5, 1, 1,
    // 2, 2, 3. They also carry a Windows line ending, a leading tab, a key name of two words and a
    // comment after an action.
    ASSERT_TRUE(InputScript::Parse("# a drive\n"
                                   "2 text C# rocks  # typed\n"
                                   "0.5 keydown Left Shift\n"
                                   "1 padaxis triggerright 0.75\r\n"
                                   "1 touchdown 3 100 200.5\n"
                                   "\t2 slide-widget menu/volume slider 0.25\n"
                                   "3 quit\n",
                                   s, error))
        << error;
    const auto& a = s.actions();
    // Seven lines go in and the comment line yields no action. This has to be an ASSERT because
    // the checks below index up to a[5].
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0].kind, Kind::KeyDown);
    EXPECT_EQ(a[0].key, Engine::Key::LeftShift);
    EXPECT_EQ(a[1].kind, Kind::PadAxis);
    // The script says triggerright here, while the table of errors above uses righttrigger; both
    // spellings name the same axis.
    EXPECT_EQ(a[1].axis, Engine::GamepadAxis::RightTrigger);
    // 0.75, 200.5 and 0.25 have exact binary values, so the parsed floats can be compared without
    // a tolerance.
    EXPECT_EQ(a[1].value, 0.75f);
    EXPECT_EQ(a[2].kind, Kind::TouchDown) << "one second's lines keep their order";
    EXPECT_EQ(a[2].id, 3);
    EXPECT_EQ(a[2].y, 200.5f);
    // The # inside C# belongs to the text, whereas the one after the blanks starts a comment, and
    // the blanks before it are dropped too.
    EXPECT_EQ(a[3].text, "C# rocks");
    EXPECT_EQ(a[3].line, 2);
    // The path itself holds a blank, so the last word is the value and everything before it is the
    // path.
    EXPECT_EQ(a[4].text, "menu/volume slider");
    EXPECT_EQ(a[4].value, 0.25f);
    EXPECT_EQ(a[5].kind, Kind::Quit);
}

TEST(InputScript, AFileThatIsNoRegularFileIsRefused) {
    Testing::TempDir dir;
    InputScript s;
    std::string error;
    // The directory exists and can be named, so this case must be told apart from the missing file
    // below.
    EXPECT_FALSE(InputScript::Load(dir.str(), s, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(InputScript::Load(dir.str() + "/missing", s, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// The headless pump with a menu of a button and a slider: the script's clicks and drags go
// through the device input and the layer's hit test as a player's do.
struct Played {
    Testing::TempDir dir;
    Engine::Runtime rt;
    // The pump is built from rt, so rt has to be declared before it: members are constructed in
    // the order of declaration and destroyed in reverse.
    HeadlessPump pump{rt, false};
    Engine::Button* button = nullptr;
    Engine::Slider* slider = nullptr;
    int clicks = 0;

    Played() {
        rt.printErrors = false;
        // Makes the runtime read its input from the pump's device, which is where the script's
        // actions arrive.
        rt.SetInputSource(pump.CreateDeviceSource());
        Engine::GameObject& canvas = Engine::Ui::CreateCanvas(rt, "Menu");
        Engine::GameObject& page = Engine::Ui::CreateWidget(canvas, "page", Engine::Anchor::Center, {}, {600, 400});
        button = &Engine::Ui::AddButton(page, "okButton", "OK", Engine::Anchor::Top, {0, 20}, {300, 80});
        // The listener holds this, so a Played must stay at one address for as long as the button
        // can be clicked.
        button->onClick.AddListener([this] { ++clicks; });
        slider = &Engine::Ui::AddSlider(page, "volume", Engine::Anchor::Bottom, {0, -40}, {400, 60});
    }
    // Runs the script to its end, a frame at a time; the error of the first action that failed.
    std::string Run(const std::string& text) {
        InputScript script;
        std::string error;
        if (!InputScript::Parse(text, script, error)) return error;
        pump.SetInputScript(std::move(script));
        // 600 frames of 1/60 s are ten seconds, which keeps a script that never finishes from
        // hanging the test; scripts run here must end before that.
        for (int frame = 0; frame < 600 && pump.scriptPending(); ++frame) {
            // Due actions are fed in before the frame is run, so that frame already sees them.
            if (!pump.RunDue(error)) return error;
            rt.Frame(1.0f / 60);
        }
        return {};
    }
};

TEST(InputScript, ClicksAndDragsWidgetsThroughTheDeviceAndDumpsWhatIsShown) {
    Played p;
    const std::string dump = p.dir.str() + "/ui.json";
    EXPECT_EQ(p.Run("0.1 click-widget page/okButton\n"
                    "0.2 slide-widget page/volume 0.75\n"
                    "0.3 resize 800 600\n"
                    "0.4 dump " + dump + "\n"),
              "");
    EXPECT_EQ(p.clicks, 1);
    EXPECT_NEAR(p.slider->value(), 0.75f, 0.01f);
    std::ifstream in(dump);
    const nlohmann::json j = nlohmann::json::parse(in);
    EXPECT_EQ(j["width"], 800);
    EXPECT_EQ(j["height"], 600);
    EXPECT_EQ(j["timeScale"], 1.0);
    // Without this flag the test would pass if the slider were absent from the dump, as the checks
    // in the loop would simply not run.
    bool found = false;
    for (const auto& w : j["widgets"])
        if (w["path"] == "page/volume") {
            found = true;
            EXPECT_EQ(w["kind"], "slider");
            EXPECT_NEAR(w["value"].get<float>(), 0.75f, 0.01f);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(p.rt.input().lastDevice(), Engine::InputDevice::Mouse);
}

TEST(InputScript, AWidgetThatIsNotShownStopsTheScriptAtItsLine) {
    Played p;
    // The button stays in the page and is merely inactive, so the refusal depends on what is
    // shown, not on whether the path exists.
    p.button->gameObject().SetActive(false);
    const std::string error = p.Run("0 key Return\n0.1 click-widget page/okButton\n0.2 quit\n");
    EXPECT_EQ(error, "input script line 2: click-widget: no widget 'page/okButton' is shown on the screen");
    EXPECT_FALSE(p.pump.scriptQuit()) << "nothing after it ran";
}

}  // namespace
}  // namespace Kestrel::App
