// The controls page on the real title: a slot is rebound by the next key or pad button pressed
// (never by the press that chose it), a key another action had is swapped or refused, never
// lost; sensitivity and the tilt centre reach the input at once; leaving and resetting keep it all
// in the input settings file, which the next start reads.
#include <gtest/gtest.h>

#include <fstream>

#include "controls/game_bindings.h"
#include "platform/runtime/input_settings.h"
#include "../support/title_fixture.h"

namespace Kestrel {
namespace {

using Engine::GamepadButton;
using Engine::Key;

// Drives the controls page through the widgets a player uses and checks three places a change must
// reach: the live bindings, the page's own text and the stored settings. The fixture opens the
// page as it is constructed, so each of its tests starts there. A rebinding case clicks a slot,
// which opens captureDialog, then presses a key or pad button and runs frames until the capture
// has ended. The start-up test stands apart from the fixture, because its settings file has to
// exist before the game boots.
class ControlsScreen : public Testing::TitleFixture {
protected:
    // EXPECT and not ASSERT, since a fatal assertion returns from its function and cannot be used
    // in a constructor. If the click fails, the failure is recorded and the test body still runs.
    ControlsScreen() { EXPECT_TRUE(Click("mainMenuUI/controlsButton")); }
    static std::string Slot(const char* action, const char* slot) {
        return std::string("controlsUI/scroll/content/") + action + "/" + slot;
    }
    // Reads the running input, so a check sees what the game would use now. The name must belong
    // to a bound action, because the result is dereferenced directly.
    const Engine::ActionBinding& Action(std::string_view name) { return *rt.input().bindings().FindAction(name); }
    void Press(Key k) {
        keys->Press(k);
        Frames(2);
    }
};

TEST_F(ControlsScreen, TheNextKeyRebindsTheSlotAndATakenKeyIsSwapped) {
    ASSERT_TRUE(Click(Slot("Gas", "key1")));
    ASSERT_TRUE(Shown("captureDialog"));
    Press(Key::K);
    EXPECT_FALSE(Shown("captureDialog"));
    // Gas starts as Up and W. Slot key1 is the second entry, so K replaces W while Up keeps its
    // place.
    EXPECT_EQ(Action(Actions::kGas).keys, (std::vector<Key>{Key::Up, Key::K}));
    EXPECT_EQ(TextOf(Slot("Gas", "key1")), "K");
    // S is the brake's: the brake gets K in exchange.
    ASSERT_TRUE(Click(Slot("Gas", "key1")));
    Press(Key::S);
    EXPECT_EQ(Action(Actions::kGas).keys, (std::vector<Key>{Key::Up, Key::S}));
    // The exchange is by position: Gas gave up K, and it lands where S stood in the brake's list,
    // behind Down.
    EXPECT_EQ(Action(Actions::kBrake).keys, (std::vector<Key>{Key::Down, Key::K}));
    EXPECT_NE(TextOf("controlsUI/statusText").find("Brake took its old one"), std::string::npos) << TextOf("controlsUI/statusText");
    // The new key drives at once.
    keys->Press(Key::S);
    Frames();
    // Asks for the action and not the key list, so a page that changed only the list would fail
    // here.
    EXPECT_TRUE(rt.input().GetAction(Actions::kGas));
}

TEST_F(ControlsScreen, TheEnterThatChoseTheSlotIsNotTakenAndEscCancels) {
    ui.SetFocus(ui.FindWidget(Slot("Gas", "key0"))->GetComponent<Engine::Selectable>());
    Frames();
    // One Enter press reaches both the page, as a submit, and the input, as a Return key. Both are
    // sent before the frames run, so the capture opens with its own choosing key still arriving.
    ui.Submit();
    keys->Press(Key::Return);
    Frames(3);
    ASSERT_TRUE(Shown("captureDialog")) << "still waiting: Enter chose the slot";
    Press(Key::Escape);
    EXPECT_FALSE(Shown("captureDialog"));
    EXPECT_EQ(Action(Actions::kGas).keys, (std::vector<Key>{Key::Up, Key::W}));
    // Escape is itself bound to pause, so a capture that treated it as an ordinary key would have
    // swapped it into the Gas slot.
    EXPECT_EQ(Action(Actions::kPause).keys, (std::vector<Key>{Key::Escape, Key::P})) << "Esc stays the pause key";
}

TEST_F(ControlsScreen, AnActionsOnlyKeyIsNotTakenIntoAnEmptySlot) {
    // ShiftUp has one key, E, so key1 is empty and has nothing to give in exchange. Taking R would
    // leave Reset without a key, which is why this case is refused where the brake's was swapped.
    ASSERT_TRUE(Click(Slot("ShiftUp", "key1")));
    Press(Key::R);
    EXPECT_EQ(Action(Actions::kShiftUp).keys, (std::vector<Key>{Key::E}));
    EXPECT_EQ(Action(Actions::kReset).keys, (std::vector<Key>{Key::R}));
    EXPECT_NE(TextOf("controlsUI/statusText").find("only one"), std::string::npos) << TextOf("controlsUI/statusText");
}

TEST_F(ControlsScreen, APadSlotTakesAnyButtonBIncluded) {
    ASSERT_TRUE(Click(Slot("ShiftUp", "pad0")));
    ui.Back();  // pad B is also the back action
    keys->Press(GamepadButton::B);
    Frames(2);
    EXPECT_FALSE(Shown("captureDialog"));
    EXPECT_TRUE(Shown("controlsUI")) << "B did not leave the page";
    // ShiftUp gives up Y, its first button, and keeps RB. Reset held B and receives Y in return,
    // so neither action loses a button.
    EXPECT_EQ(Action(Actions::kShiftUp).buttons, (std::vector<GamepadButton>{GamepadButton::B, GamepadButton::RightShoulder}));
    EXPECT_EQ(Action(Actions::kReset).buttons, (std::vector<GamepadButton>{GamepadButton::Y}));
}

TEST_F(ControlsScreen, UnderEachActionTheButtonsAndAxesWithoutASlotAreNamedAsTheyStand) {
    const std::string also = "controlsUI/scroll/content/ShiftUp/axes";
    // The page has a slot for the first pad button only. ShiftUp's Y sits in that slot, so the
    // line below names what is left, RB; Pause has nothing left and its line is empty.
    EXPECT_EQ(TextOf(also), "and RB");
    EXPECT_EQ(TextOf("controlsUI/scroll/content/Gas/axes"), "and Right trigger");
    EXPECT_EQ(TextOf("controlsUI/scroll/content/Pause/axes"), "");
    // RB taken for the camera: the shift gets the camera's old button in its place.
    ASSERT_TRUE(Click(Slot("Camera", "pad0")));
    keys->Press(GamepadButton::RightShoulder);
    Frames(2);
    EXPECT_EQ(Action(Actions::kShiftUp).buttons, (std::vector<GamepadButton>{GamepadButton::Y, GamepadButton::Back}));
    EXPECT_EQ(TextOf(also), "and Back");
}

TEST_F(ControlsScreen, AWaitingSlotGivesUpAfterItsTimeout) {
    ASSERT_TRUE(Click(Slot("Camera", "key0")));
    // 540 frames with no press outlast the wait; the old key C must survive it.
    Frames(60 * 9);
    EXPECT_FALSE(Shown("captureDialog"));
    EXPECT_EQ(Action(Actions::kCamera).keys, (std::vector<Key>{Key::C}));
}

TEST_F(ControlsScreen, LeavingKeepsEverythingInTheFileAndResetRestoresTheDefaults) {
    ASSERT_TRUE(Click(Slot("Reset", "key0")));
    Press(Key::T);
    ASSERT_TRUE(ui.SlideWidget("controlsUI/scroll/content/sensitivity/sensitivitySlider", 2.0f));
    Frames(2);
    // Checked while the page is still open: the slider acts on the input at once and does not wait
    // for the page to be left.
    EXPECT_NEAR(rt.input().steeringSensitivity(), 2.0f, 1e-4f);
    EXPECT_FALSE(Widget("controlsUI/scroll/content/tilt/centreTiltButton")["interactable"]) << "no accelerometer here";
    Back();
    // Reads the file afresh instead of asking the running input, so this is what the next start
    // would get.
    const auto stored = Engine::ReadInputSettings(rt.persistentDataPath, DefaultBindings());
    EXPECT_TRUE(stored.problem.empty()) << stored.problem;
    EXPECT_EQ(stored.settings.bindings.FindAction(Actions::kReset)->keys, (std::vector<Key>{Key::T}));
    EXPECT_NEAR(stored.settings.steeringSensitivity, 2.0f, 1e-4f);

    ASSERT_TRUE(Click("mainMenuUI/controlsButton"));
    ASSERT_TRUE(Click("controlsUI/resetBindingsButton"));
    EXPECT_EQ(Action(Actions::kReset).keys, (std::vector<Key>{Key::R}));
    EXPECT_EQ(rt.input().steeringSensitivity(), 1.0f);
    // The page is still open here, so resetting has to write the file itself without relying on
    // Back.
    EXPECT_EQ(Engine::ReadInputSettings(rt.persistentDataPath, DefaultBindings()).settings.bindings.FindAction(Actions::kReset)->keys,
              (std::vector<Key>{Key::R}));
}

TEST_F(ControlsScreen, CentreHereTakesThePresentReadingAsLevel) {
    rt.input().SetCapabilities({.touchScreen = true, .accelerometer = true});
    // Leaving and reopening lets the page open with an accelerometer present; without one its
    // centre button cannot be clicked.
    ASSERT_TRUE(Click("controlsUI/backButton"));
    ASSERT_TRUE(Click("mainMenuUI/controlsButton"));
    const Engine::Vec3 held{0, -0.5f, -0.866f};  // tilted toward the player, as phones are held
    rt.input().SetAcceleration(held);
    ASSERT_TRUE(Click("controlsUI/scroll/content/tilt/centreTiltButton"));
    // The held reading has length 1 (0.25 + 0.75), a tilt of 30 degrees. Taken as level, the same
    // reading must come out wholly along -z.
    EXPECT_NEAR(rt.input().acceleration().z, -1.0f, 1e-4f);
    EXPECT_NEAR(rt.input().acceleration().x, 0.0f, 1e-4f);
}

TEST(ControlsAtStart, TheGameReadsThePlayersControlsAndADamagedFileGivesTheDefaultsAndOneLine) {
    Testing::TempDir dir;
    {
        Engine::InputSettings mine = Engine::InputSettings::Defaults(DefaultBindings());
        mine.bindings.actions[0].keys = {Key::I};
        mine.steeringSensitivity = 0.5f;
        // Written before Boot, which is where the settings are read. The inner scope ends this
        // runtime before the file is replaced below.
        Engine::WriteInputSettings(dir.str(), mine);
        Engine::Runtime rt;
        rt.persistentDataPath = dir.str();
        Content::Boot(rt);
        EXPECT_EQ(rt.input().bindings().actions[0].keys, (std::vector<Key>{Key::I}));
        EXPECT_EQ(rt.input().steeringSensitivity(), 0.5f);
    }
    // Well-formed JSON with an unknown key name, so the damage lies in the content and not in the
    // syntax.
    std::ofstream(dir.str() + "/input.json") << "{\"version\":1,\"actions\":[{\"action\":\"Gas\",\"keys\":[\"Hyper\"]}]}";
    Engine::Runtime rt;
    rt.persistentDataPath = dir.str();
    ::testing::internal::CaptureStderr();
    Content::Boot(rt);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Counting line ends proves the problem is reported once, not once per bad entry or again by a
    // later step.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("input.json"), std::string::npos) << err;
    EXPECT_EQ(rt.input().bindings().actions[0].keys, DefaultBindings().actions[0].keys);
}

}  // namespace
}  // namespace Kestrel
