// Device input replayed at given times, for tests and for anybody who wants to see the game do
// something on its own (`kestrel --input-script FILE`). One action a line:
//
//     SECONDS ACTION ARGS...      # a comment (a '#' at the start or after a space begins one)
//
// SECONDS are seconds of unscaled time since start-up: the pause menu freezes game time, not this
// clock. An action runs at the first frame boundary at or past its second (actions of one second
// in the order written): input reaches the next frame, `dump` and `screenshot` show the last one.
// Input goes in as the SDL events a real device sends, into the same DeviceInput, so a script
// works what a player works: the game's input state, the interface's pointers, focus and text.
//
//   key NAME | keydown NAME | keyup NAME       SDL key names: Up, Return, Escape, A, Left Shift
//   click X Y | mousedown X Y | mousemove X Y | mouseup X Y
//                                              drawable pixels, origin top left
//   wheel X Y NOTCHES                          the mouse wheel turned over X Y; positive scrolls
//                                              toward the top, as a wheel turned away from you
//   touchdown ID X Y | touchmove ID X Y | touchup ID X Y
//   pad BUTTON | paddown BUTTON | padup BUTTON SDL controller names: a, b, start, dpup ...
//   padaxis AXIS VALUE                         leftx ... righttrigger; sticks -1..1 with y up,
//                                              triggers 0..1
//   tilt X Y Z                                 the accelerometer's reading in g (from then on the
//                                              steering keys no longer lean a synthesised tilt)
//   text STRING                                typed text (the rest of the line)
//   resize W H                                 the window (or headless frame) in pixels
//   click-widget PATH                          a click at the centre of that shown widget, scrolled
//                                              into view first; refused when something covers it
//   slide-widget PATH VALUE                    a drag of that slider's knob to VALUE, likewise
//   dump FILE                                  the shown interface as JSON (UiLayer::Dump)
//   screenshot FILE                            the frame as a PNG
//   quit                                       ends the run as the application quits
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/input_keys.h"

namespace Kestrel::Engine {
class DeviceInput;
class Runtime;
}  // namespace Kestrel::Engine

namespace Kestrel::App {

// What a script works: the device its events go into and the pump that shows the frames.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual Engine::DeviceInput& device() = 0;
    // Drawable pixels per window point (above 1 on HiDPI screens; 1 headless).
    virtual float pixelsPerPoint() const = 0;
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;
    virtual void Resize(int width, int height) = 0;
    // Draws the frame now and writes it; false with `error` when that failed.
    virtual bool Screenshot(const std::string& path, std::string& error) = 0;
};

struct ScriptAction {
    enum class Kind {
        Key, KeyDown, KeyUp, Click, MouseDown, MouseMove, MouseUp, Wheel, TouchDown, TouchMove, TouchUp,
        Pad, PadDown, PadUp, PadAxis, Tilt, Text, Resize, ClickWidget, SlideWidget, Dump, Screenshot, Quit,
    };
    double at = 0;  // unscaled seconds since start-up
    int line = 0;
    Kind kind = Kind::Quit;
    Engine::Key key = Engine::Key::A;
    Engine::GamepadButton button = Engine::GamepadButton::A;
    Engine::GamepadAxis axis = Engine::GamepadAxis::LeftX;
    float x = 0, y = 0, z = 0;  // pixels, or g for a tilt
    float value = 0;            // an axis's or a slider's; a wheel's notches
    int id = 0;                 // a finger; a width
    int height = 0;
    std::string text;           // typed text, a widget's path, a file
};

class InputScript {
public:
    // Reads a script; on the first malformed line false with "line N: reason" in `error`.
    static bool Parse(std::string_view text, InputScript& out, std::string& error);
    // Parse of a file's content; an unreadable file is an error too.
    static bool Load(const std::string& path, InputScript& out, std::string& error);
    // The script `--input-script` names (none: an empty script). An unreadable or malformed one is
    // said on stderr and gives false: the command then exits 2 before anything runs.
    static bool LoadOption(const std::string& path, InputScript& out);

    // Runs every action due at `unscaledTime`. False with `error` ("line N: reason") when one
    // could not be done (a widget not shown, a file not written); the run should end then.
    bool RunDue(double unscaledTime, ScriptHost& host, Engine::Runtime& runtime, std::string& error);

    bool empty() const { return actions_.empty(); }
    // Every action has run, or `quit` has.
    bool done() const { return next_ >= actions_.size() || quit_; }
    bool quitRequested() const { return quit_; }
    const std::vector<ScriptAction>& actions() const { return actions_; }

private:
    bool Run(const ScriptAction& action, ScriptHost& host, Engine::Runtime& runtime, std::string& error);
    std::vector<ScriptAction> actions_;  // in time order, lines of one time as written
    std::size_t next_ = 0;
    bool quit_ = false;
};

}  // namespace Kestrel::App
