// The device input feeding the interface layer: pointers with their ids, presses that land on
// widgets kept from the primary pointer, keys and pad buttons as navigation, typed text.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/ui_layer.h"
#include "platform/window/device_input.h"

namespace Kestrel::Engine {
namespace {

// Feeds hand-built SDL events through a DeviceInput into a Runtime and its UiLayer, then checks
// which side ends up with each press, key or text. Events enter through Screen::Send, and
// Screen::Frame makes the runtime poll this adapter, which passes the call to the device with a
// fixed step of 1/60 second. Afterwards the tests read the widgets, the focus, the runtime's Input
// and a log shared by the click, back and text callbacks. Several events sent before one Frame
// reach it as a batch. The adapter only refers to the device; Screen owns it.
class Polled : public InputSource {
public:
    explicit Polled(DeviceInput& d) : device_(d) {}
    void Poll(Input& input) override { device_.Poll(input, 1.0f / 60); }

private:
    DeviceInput& device_;
};

// SDL reports touches as fractions of the window, so the pixel is divided by the same 1280x720
// that Screen passes to SetScreen. Pixel {400, 200} becomes about {0.3125, 0.278}, counted from
// the top left. The finger id tells apart fingers that are down at the same time.
SDL_Event Finger(Uint32 type, SDL_FingerID id, Vec2 pixel) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = pixel.x / 1280;
    e.tfinger.y = pixel.y / 720;
    return e;
}

// Motion and button data are overlapping members of the SDL_Event union, so only the one that
// matches the type may be filled in. Positions are in window points, which equal pixels on this
// screen and need no scaling.
SDL_Event Mouse(Uint32 type, Vec2 pixel) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<int>(pixel.x);
        e.motion.y = static_cast<int>(pixel.y);
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(pixel.x);
        e.button.y = static_cast<int>(pixel.y);
    }
    return e;
}

// A held key is a further key-down with repeat set, not a separate event type, so a test has to
// ask for it explicitly.
SDL_Event Key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

SDL_Event Pad(SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

// SDL's reading of the left stick at `share` of its travel (y up, as the game reads it).
SDL_Event Stick(SDL_GameControllerAxis axis, float share) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    // SDL's vertical axis grows downwards, so LEFTY is negated: share -1 (down) is sent as 32767
    // and share 1 (up) as -32767. Scaling by 32767 keeps both ends within Sint16.
    e.caxis.value = static_cast<Sint16>((axis == SDL_CONTROLLER_AXIS_LEFTY ? -share : share) * 32767);
    return e;
}

// A 1280x720 window (as many points as pixels) with a column of two menu buttons in the middle and
// a gas button at the bottom right.
struct Screen {
    // The runtime has to stay declared before ui, because members are initialised in declaration
    // order and ui is obtained from rt.
    Runtime rt;
    DeviceInput device;
    UiLayer& ui = UiLayer::Of(rt);
    Button* gas = nullptr;
    Button* first = nullptr;
    Button* second = nullptr;
    std::vector<std::string> log;

    Screen() {
        rt.printErrors = false;
        device.SetScreen(1280, 720, 1280, 720);
        device.AttachInterface(&ui);
        rt.SetInputSource(std::make_unique<Polled>(device));
        GameObject& canvas = Ui::CreateCanvas(rt, "Canvas");
        // Offsets grow downwards here: at y 50 the second button lies below the first at -50,
        // which is why Down moves from first to second. The gas button's negative offsets pull it
        // inwards from the corner.
        first = &Ui::AddButton(canvas, "first", "FIRST", Anchor::Center, {0, -50}, {300, 70});
        second = &Ui::AddButton(canvas, "second", "SECOND", Anchor::Center, {0, 50}, {300, 70});
        gas = &Ui::AddButton(canvas, "gas", "GAS", Anchor::BottomRight, {-20, -20}, {150, 200});
        // The listeners capture this and write to log, so a Screen must stay at the address where
        // it was built. The name is copied into a std::string owned by the listener.
        for (auto [b, name] : {std::pair{gas, "gas"}, {first, "first"}, {second, "second"}})
            b->onClick.AddListener([this, name = std::string(name)] { log.push_back(name); });
        canvas.GetComponent<Canvas>()->onBack = [this] { log.push_back("back"); };
        ui.onTextInput = [this](const std::string& t) { log.push_back("text:" + t); };
        rt.Frame(1.0f / 60);
    }
    void Send(const SDL_Event& e) { device.HandleEvent(e); }
    void Frame() { rt.Frame(1.0f / 60); }
    // Gives pixels from the top left, the form Finger and Mouse take. The result of WidgetRect is
    // dereferenced directly, so the path must name an existing widget.
    Vec2 Center(const char* path) { return ui.WidgetRect(path)->center(); }
};

// Two fingers are down at once. The one on the gas button belongs to the layer, so the game's
// primary pointer must be the later finger, even though it was second to touch. SDL's ids 77 and
// 78 are arbitrary and differ from the layer's own pointer ids.
TEST(DeviceInterface, AThumbOnTheGasIsTheLayersAndTheNextFingerIsThePrimaryPointer) {
    Screen s;
    s.Send(Finger(SDL_FINGERDOWN, 77, s.Center("gas")));
    s.Frame();
    EXPECT_TRUE(s.gas->held());
    EXPECT_FALSE(s.rt.input().pointerHeld()) << "a press on a widget is no swipe";
    EXPECT_EQ(s.rt.input().lastDevice(), InputDevice::Touch);

    // Press and move arrive in the same batch, and the move must not hide the press: pointerDown
    // still has to be true for this frame.
    s.Send(Finger(SDL_FINGERDOWN, 78, {400, 400}));
    s.Send(Finger(SDL_FINGERMOTION, 78, {400, 200}));
    s.Frame();
    EXPECT_TRUE(s.rt.input().pointerDown());
    const int id = s.rt.input().pointerId();
    EXPECT_EQ(id, 2) << "the second finger down is the layer's pointer 2";
    EXPECT_FALSE(s.ui.PressLandedOnWidget(id));
    // The finger lifts 100 pixels from the top, which the game reads from the bottom as 720 - 100
    // = 620.
    s.Send(Finger(SDL_FINGERUP, 78, {400, 100}));
    s.Frame();
    EXPECT_TRUE(s.rt.input().pointerUp());
    EXPECT_EQ(s.rt.input().pointerPosition(), Vec3(400, 620, 0)) << "pixels from the bottom left for the game";
    EXPECT_TRUE(s.gas->held()) << "the thumb still holds the gas";

    // Lifting the thumb over the button completes the click. The log then holds one entry, since
    // the other finger never touched a widget.
    s.Send(Finger(SDL_FINGERUP, 77, s.Center("gas")));
    s.Frame();
    EXPECT_FALSE(s.gas->held());
    EXPECT_EQ(s.log, std::vector<std::string>{"gas"});
}

TEST(DeviceInterface, TheMouseClicksWidgetsAsPointerZeroAndPressesTheRoadAsThePrimaryPointer) {
    Screen s;
    const Vec2 c = s.Center("first");
    // Move, press and release all arrive before one frame. The button still counts as held after
    // that frame, so a very quick click is not lost, and the click is checked after a second
    // frame.
    s.Send(Mouse(SDL_MOUSEMOTION, c));
    s.Send(Mouse(SDL_MOUSEBUTTONDOWN, c));
    s.Send(Mouse(SDL_MOUSEBUTTONUP, c));
    s.Frame();
    EXPECT_TRUE(s.first->hovered());
    EXPECT_TRUE(s.first->held());
    EXPECT_FALSE(s.rt.input().pointerHeld());
    s.Frame();
    EXPECT_EQ(s.log, std::vector<std::string>{"first"});
    EXPECT_EQ(s.rt.input().lastDevice(), InputDevice::Mouse);

    s.Send(Mouse(SDL_MOUSEBUTTONDOWN, {100, 100}));
    s.Frame();
    EXPECT_TRUE(s.rt.input().pointerDown());
    EXPECT_EQ(s.rt.input().pointerId(), UiLayer::kMousePointer);
    EXPECT_FALSE(s.ui.PressLandedOnWidget(UiLayer::kMousePointer));
}

TEST(DeviceInterface, ArrowsAndTheDpadNavigateEnterAndAActEscapeAndBGoBack) {
    Screen s;
    // The trace is: Down focuses first, its repeat moves to second, Return logs "second", the
    // repeated Return adds nothing, and Escape logs "back".
    s.Send(Key(SDL_SCANCODE_DOWN, true));  // the first press finds the focus
    s.Send(Key(SDL_SCANCODE_DOWN, true, /*repeat=*/true));  // held: it moves on
    s.Send(Key(SDL_SCANCODE_RETURN, true));
    s.Send(Key(SDL_SCANCODE_RETURN, true, /*repeat=*/true));  // a held Enter acts once
    s.Send(Key(SDL_SCANCODE_ESCAPE, true));
    s.Frame();
    EXPECT_EQ(s.rt.input().lastDevice(), InputDevice::Keyboard);
    EXPECT_TRUE(s.ui.focusVisible());
    // Focus carries over from the keyboard: D-pad up goes from second back to first, A logs
    // "first" and B logs "back". Start adds no log entry and shows up in the runtime's input
    // instead.
    s.Send(Pad(SDL_CONTROLLER_BUTTON_DPAD_UP, true));
    s.Send(Pad(SDL_CONTROLLER_BUTTON_A, true));
    s.Send(Pad(SDL_CONTROLLER_BUTTON_B, true));
    s.Send(Pad(SDL_CONTROLLER_BUTTON_START, true));  // the game's, not the interface's
    s.Frame();
    EXPECT_EQ(s.rt.input().lastDevice(), InputDevice::Gamepad);
    EXPECT_TRUE(s.rt.input().GetButtonDown(GamepadButton::Start));

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "hi");
    s.Send(text);
    s.Frame();
    EXPECT_EQ(s.log, (std::vector<std::string>{"second", "back", "first", "back", "text:hi"}));
}

TEST(DeviceInterface, TheLeftStickStepsTheFocusOncePerPushAndAgainOnlyAfterItRests) {
    Screen s;
    // Each call runs a frame before it reads the focus, so calling it also advances the test.
    auto focused = [&] {
        s.Frame();
        const Selectable* f = s.ui.focus();
        return f == s.first ? "first" : f == s.second ? "second" : f ? "other" : "none";
    };
    s.Send(Stick(SDL_CONTROLLER_AXIS_LEFTY, -1));  // the first push finds the focus
    EXPECT_STREQ(focused(), "first");
    // Rest and renewed push fall within one frame, so they must be judged event by event. Looking
    // only at the last value of each frame would see -1 followed by -0.9, take it for one long
    // push and leave the focus on first.
    s.Send(Stick(SDL_CONTROLLER_AXIS_LEFTY, 0));
    s.Send(Stick(SDL_CONTROLLER_AXIS_LEFTY, -0.9f));
    EXPECT_STREQ(focused(), "second");
    s.Send(Stick(SDL_CONTROLLER_AXIS_LEFTY, 1));  // straight over to up: a push the other way
    EXPECT_STREQ(focused(), "first");
    for (float wobble : {0.8f, 0.55f, 0.9f, 0.6f, 1.0f}) s.Send(Stick(SDL_CONTROLLER_AXIS_LEFTY, wobble));
    EXPECT_STREQ(focused(), "first") << "held over, near its edge, it does not step again";
    s.Send(Stick(SDL_CONTROLLER_AXIS_LEFTY, 0.1f));
    s.Send(Stick(SDL_CONTROLLER_AXIS_LEFTY, -1));
    EXPECT_STREQ(focused(), "second");
    s.Send(Pad(SDL_CONTROLLER_BUTTON_A, true));
    s.Frame();
    EXPECT_EQ(s.log, (std::vector<std::string>{"second"}));
    EXPECT_EQ(s.rt.input().lastDevice(), InputDevice::Gamepad);
}

TEST(DeviceInterface, LosingTheWindowLetsGoOfEveryPressOfTheLayer) {
    Screen s;
    s.Send(Finger(SDL_FINGERDOWN, 5, s.Center("gas")));
    s.Frame();
    ASSERT_TRUE(s.gas->held());
    // No finger-up is sent, so the release comes from ReleaseAll alone. It ends the press without
    // a click, whereas lifting the finger over the button would log "gas".
    s.device.ReleaseAll();
    s.Frame();
    EXPECT_FALSE(s.gas->held()) << "a held pedal never sticks";
    EXPECT_TRUE(s.log.empty()) << "and it is no click";
}

}  // namespace
}  // namespace Kestrel::Engine
