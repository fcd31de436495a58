// The game's actions through a bindings table: keys, buttons and the two halves of an axis.
#include "platform/runtime/input.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kestrel::Engine {
namespace {

InputBindings Table() {
    InputBindings b;
    b.actions = {
        {"Gas", {Key::Up, Key::W}, {}, {{.axis = GamepadAxis::RightTrigger, .pressAt = 0.5f, .releaseAt = 0.3f}}},
        {"Left", {Key::A}, {GamepadButton::DPadLeft}, {{.axis = GamepadAxis::LeftX, .direction = -1}}},
        {"Pause", {Key::Escape, Key::P}, {GamepadButton::Start}, {}},
    };
    return b;
}

// One frame as the runtime runs it: edges cleared, the source's changes, the actions moved on.
struct Frames {
    Input input;
    Frames() { input.SetBindings(Table()); }
    template <class F> void Frame(F&& change) {
        input.BeginFrame();
        change(input);
        input.UpdateActions();
    }
};

TEST(InputActions, KeysAndButtonsHoldAndEachPressCountsOnItsOwn) {
    Frames f;
    f.Frame([](Input& in) { in.SetKey(Key::P, true); });
    EXPECT_TRUE(f.input.GetAction("Pause"));
    EXPECT_TRUE(f.input.GetActionDown("Pause"));
    f.Frame([](Input& in) { in.SetButton(GamepadButton::Start, true); });
    EXPECT_TRUE(f.input.GetActionDown("Pause")) << "a second input pressed while the first is held";
    f.Frame([](Input&) {});
    EXPECT_TRUE(f.input.GetAction("Pause"));
    EXPECT_FALSE(f.input.GetActionDown("Pause"));
    f.Frame([](Input& in) {
        in.SetKey(Key::P, false);
        in.SetButton(GamepadButton::Start, false);
    });
    EXPECT_FALSE(f.input.GetAction("Pause"));
    EXPECT_FALSE(f.input.GetAction("Nonsense"));
    EXPECT_FALSE(f.input.GetActionDown("Nonsense"));
    EXPECT_EQ(f.input.GetActionValue("Nonsense"), 0.0f);
}

TEST(InputActions, AnAxisPressesPastItsPointLetsGoBelowTheLowerOneAndPushesByItsHalf) {
    Frames f;
    const struct {
        float trigger;
        bool held, down;
    } steps[] = {{0.45f, false, false}, {0.5f, true, true}, {0.35f, true, false}, {0.29f, false, false}, {0.9f, true, true}};
    for (const auto& s : steps) {
        f.Frame([&](Input& in) { in.SetGamepadAxis(GamepadAxis::RightTrigger, s.trigger); });
        EXPECT_EQ(f.input.GetAction("Gas"), s.held) << s.trigger;
        EXPECT_EQ(f.input.GetActionDown("Gas"), s.down) << s.trigger;
        EXPECT_FLOAT_EQ(f.input.GetActionValue("Gas", Input::ActionSource::Axes), s.trigger);
    }
    f.Frame([](Input& in) { in.SetKey(Key::W, true); });
    EXPECT_EQ(f.input.GetActionValue("Gas", Input::ActionSource::Buttons), 1.0f);
    EXPECT_EQ(f.input.GetActionValue("Gas"), 1.0f);

    // The negative half of a stick: pushed right it is no push to the left at all.
    f.Frame([](Input& in) { in.SetGamepadAxis(GamepadAxis::LeftX, 0.8f); });
    EXPECT_EQ(f.input.GetActionValue("Left"), 0.0f);
    f.Frame([](Input& in) { in.SetGamepadAxis(GamepadAxis::LeftX, -0.4f); });
    EXPECT_FLOAT_EQ(f.input.GetActionValue("Left"), 0.4f);
    EXPECT_FALSE(f.input.GetAction("Left"));
    EXPECT_EQ(f.input.GetActionValue("Left", Input::ActionSource::Buttons), 0.0f);
}

TEST(InputActions, NewBindingsTakeOverAtOnce) {
    Frames f;
    f.Frame([](Input& in) { in.SetKey(Key::Escape, true); });
    ASSERT_TRUE(f.input.GetAction("Pause"));
    InputBindings rebound = Table();
    rebound.actions[2].keys = {Key::Tab};
    f.input.SetBindings(rebound);
    EXPECT_FALSE(f.input.GetAction("Pause")) << "Escape no longer pauses";
    f.Frame([](Input& in) { in.SetKey(Key::Tab, true); });
    EXPECT_TRUE(f.input.GetActionDown("Pause"));
}

// "Centre here": the reading the player holds the device at reads as level, and turning from it
// reads as turning from level; the default and a refused reading leave the raw reading alone.
TEST(InputTilt, TheChosenNeutralReadsAsLevelAndSteeringIsMeasuredFromIt) {
    Input input;
    const Vec3 held = Vec3{0, -0.5f, -0.866f}.Normalized();  // tipped toward the player
    input.SetAcceleration(held);
    EXPECT_EQ(input.acceleration(), held) << "no neutral chosen: the raw reading";
    input.SetTiltNeutral(input.rawAcceleration());
    EXPECT_NEAR(Distance(input.acceleration(), {0, 0, -1}), 0, 1e-5f);
    // Tipped toward the player, steering still reads across the screen as it did.
    input.SetAcceleration(AngleAxis(20, {0, 1, 0}) * held);
    EXPECT_NEAR(input.acceleration().x, input.rawAcceleration().x, 1e-5f);
    // A device held leaning right is level there: flat now reads as leaning left by as much.
    const Vec3 leaning = Vec3{0.3f, 0, -0.954f}.Normalized();
    input.SetTiltNeutral(leaning);
    input.SetAcceleration(leaning);
    EXPECT_NEAR(input.acceleration().x, 0, 1e-5f);
    input.SetAcceleration({0, 0, -1});
    EXPECT_NEAR(input.acceleration().x, -0.3f, 0.01f);
    for (Vec3 refused : {Vec3{0, 0, 0}, Vec3{0.05f, 0, 0}, Vec3{std::nanf(""), 0, -1}}) {
        input.SetTiltNeutral(refused);
        EXPECT_EQ(input.tiltNeutral(), (Vec3{0, 0, -1}));
    }
    input.SetSteeringSensitivity(10);
    EXPECT_EQ(input.steeringSensitivity(), Input::kMaxSteeringSensitivity);
    input.SetSteeringSensitivity(std::nanf(""));
    EXPECT_EQ(input.steeringSensitivity(), 1.0f);
}

}  // namespace
}  // namespace Kestrel::Engine
