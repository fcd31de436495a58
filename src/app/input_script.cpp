/*
 * Turns a text script into timed actions and replays them as SDL events. Loading hands a regular
 * file's text to Parse, which splits each line into seconds, action and arguments, lets
 * ParseArguments check them, and leaves the actions sorted by time. RunDue then walks that list as
 * the clock it is given advances, and Run feeds the host's DeviceInput, asks the UiLayer where a
 * widget is, or calls on the host. The list is played once, since the position in it only moves
 * forward. Malformed lines fail while parsing, so a failure while running concerns live state: a
 * widget, a dump, a screenshot.
 */
#include "app/input_script.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/files/file_error.h"
#include "platform/files/writable_file.h"
#include "platform/runtime/runtime.h"
#include "platform/text/printable.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_layer.h"
#include "platform/window/device_input.h"

namespace Kestrel::App {

namespace {

using Kind = ScriptAction::Kind;
using Engine::Quoted;

// Limits that keep a typo from asking for the absurd.
constexpr double kMaxSeconds = 1e6;   // about eleven days of unscaled time
constexpr float kMaxPixels = 65536;   // pointer coordinates
constexpr float kMaxTilt = 16;        // g: far past any hand
constexpr float kMaxNotches = 100;    // a wheel turn: a long spin of a free-running wheel
// Both bounds are allowed, for the width and the height alike. The refusal text in ParseArguments
// spells these numbers out, so change the two together.
constexpr int kMinSize = 16, kMaxSize = 8192;  // resize, pixels
constexpr std::int64_t kScriptTouchDevice = 1;  // the touch screen a script's fingers are on
constexpr int kScriptPad = 0;                    // the controller instance a script's pad is

// The action names as a script spells them, matched exactly and with case. A new Kind needs a row
// here, a case in ParseArguments and a case in Run.
const struct {
    std::string_view name;
    Kind kind;
} kActions[] = {
    {"key", Kind::Key},         {"keydown", Kind::KeyDown},         {"keyup", Kind::KeyUp},
    {"click", Kind::Click},     {"mousedown", Kind::MouseDown},     {"mousemove", Kind::MouseMove},
    {"mouseup", Kind::MouseUp}, {"wheel", Kind::Wheel},             {"touchdown", Kind::TouchDown},
    {"touchmove", Kind::TouchMove},
    {"touchup", Kind::TouchUp}, {"pad", Kind::Pad},                 {"paddown", Kind::PadDown},
    {"padup", Kind::PadUp},     {"padaxis", Kind::PadAxis},         {"tilt", Kind::Tilt},
    {"text", Kind::Text},       {"resize", Kind::Resize},           {"click-widget", Kind::ClickWidget},
    {"slide-widget", Kind::SlideWidget}, {"dump", Kind::Dump},     {"screenshot", Kind::Screenshot},
    {"quit", Kind::Quit},
};

// Drops blanks at both ends without copying: the result points into the caller's text. '\r' counts
// as a blank, so a file with CRLF line ends parses like one with LF.
std::string_view Trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// The line without its comment: '#' at the start or after a blank begins one, so "C#" stays.
std::string_view WithoutComment(std::string_view line) {
    // This runs before the line is split, so it holds for typed text too: "2 text say #1" types
    // only "say".
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// Cuts at spaces and tabs. There is no quoting, so an argument that may hold a space has to be
// taken from the whole string instead.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        // Trailing blanks leave `start` at the end of the string; the test keeps that from adding
        // an empty word.
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// The first word and what follows it (trimmed).
std::pair<std::string_view, std::string_view> Split(std::string_view s) {
    s = Trim(s);
    const std::size_t end = s.find_first_of(" \t");
    // A lone word leaves the rest empty, which callers report as a missing action or argument.
    if (end == std::string_view::npos) return {s, {}};
    return {s.substr(0, end), Trim(s.substr(end))};
}

// The whole of `text` has to be the number: "12px", "1.5" for an int, a leading '+' and a value
// too large for T all give nullopt. from_chars ignores the locale, so the decimal sign is a point
// everywhere.
template <class T>
std::optional<T> Number(std::string_view text) {
    T v{};
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
    // from_chars accepts "inf" and "nan". A NaN would pass the callers' range checks, because
    // every comparison with it is false.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// One line's arguments into `a`; false with the reason.
bool ParseArguments(std::string_view args, ScriptAction& a, std::string& why) {
    // The words point into `args`, so what must outlive this call is copied into `a`. Names, paths
    // and texts that may hold spaces are read from `args` rather than from here.
    const std::vector<std::string_view> w = Words(args);
    // Has to succeed before any w[i] is read; the callers rely on && and early returns for that.
    auto count = [&](std::size_t n, const char* form) {
        if (w.size() == n) return true;
        why = std::string("needs ") + form;
        return false;
    };
    // Fractions are allowed. The upper limit is inclusive, and the coordinate is not compared with
    // the size of the screen, which a later resize can change.
    auto pixel = [&](std::string_view t, float& out) {
        auto v = Number<float>(t);
        if (!v || *v < 0 || *v > kMaxPixels) {
            why = "a pixel coordinate is a number from 0 up, not " + Quoted(t);
            return false;
        }
        out = *v;
        return true;
    };
    switch (a.kind) {
        case Kind::Key:
        case Kind::KeyDown:
        case Kind::KeyUp: {
            auto key = Engine::KeyFromName(args);  // names may hold a space: "Left Shift"
            if (!key) {
                why = args.empty() ? "needs a key name" : "unknown key " + Quoted(args);
                return false;
            }
            a.key = *key;
            return true;
        }
        case Kind::Click:
        case Kind::MouseDown:
        case Kind::MouseMove:
        case Kind::MouseUp: return count(2, "X Y") && pixel(w[0], a.x) && pixel(w[1], a.y);
        case Kind::Wheel: {
            if (!count(3, "X Y NOTCHES") || !pixel(w[0], a.x) || !pixel(w[1], a.y)) return false;
            auto v = Number<float>(w[2]);
            // A fraction of a notch is kept as it is; Run sends it both rounded and exact.
            if (!v || std::fabs(*v) > kMaxNotches) {
                why = "a turn of the wheel is a number of notches from -100 to 100, not " + Quoted(w[2]);
                return false;
            }
            a.value = *v;
            return true;
        }
        case Kind::TouchDown:
        case Kind::TouchMove:
        case Kind::TouchUp: {
            if (!count(3, "ID X Y")) return false;
            auto id = Number<int>(w[0]);
            if (!id || *id < 0) {
                why = "a finger's ID is a whole number from 0 up, not " + Quoted(w[0]);
                return false;
            }
            a.id = *id;
            return pixel(w[1], a.x) && pixel(w[2], a.y);
        }
        case Kind::Pad:
        case Kind::PadDown:
        case Kind::PadUp: {
            if (!count(1, "a controller button (a, b, start, dpup ...)")) return false;
            auto b = Engine::GamepadButtonFromName(w[0]);
            if (!b) {
                why = "unknown controller button " + Quoted(w[0]);
                return false;
            }
            a.button = *b;
            return true;
        }
        case Kind::PadAxis: {
            if (!count(2, "AXIS VALUE")) return false;
            // Only the lookup uses the swapped name; an error still quotes the word as written.
            std::string_view name = w[0];
            if (name == "triggerleft") name = "lefttrigger";  // both orders read naturally
            if (name == "triggerright") name = "righttrigger";
            auto axis = Engine::GamepadAxisFromName(name);
            auto v = Number<float>(w[1]);
            if (!axis) {
                why = "unknown controller axis " + Quoted(w[0]);
                return false;
            }
            const bool trigger = *axis == Engine::GamepadAxis::LeftTrigger || *axis == Engine::GamepadAxis::RightTrigger;
            // A trigger rests at 0 and has no negative side, so -0.5 is fine for leftx and refused
            // for lefttrigger.
            if (!v || *v < (trigger ? 0.0f : -1.0f) || *v > 1) {
                why = std::string("the value of ") + (trigger ? "a trigger is 0..1" : "a stick is -1..1") + ", not " + Quoted(w[1]);
                return false;
            }
            a.axis = *axis;
            a.value = *v;
            return true;
        }
        case Kind::Tilt: {
            if (!count(3, "X Y Z (g)")) return false;
            // Lets one loop fill x, y and z from the three words in order.
            float* out[] = {&a.x, &a.y, &a.z};
            for (int i = 0; i < 3; ++i) {
                auto v = Number<float>(w[static_cast<std::size_t>(i)]);
                if (!v || std::fabs(*v) > kMaxTilt) {
                    why = "a tilt is a number of g from -16 to 16, not " + Quoted(w[static_cast<std::size_t>(i)]);
                    return false;
                }
                *out[i] = *v;
            }
            return true;
        }
        case Kind::Resize: {
            if (!count(2, "W H")) return false;
            auto width = Number<int>(w[0]), height = Number<int>(w[1]);
            if (!width || !height || *width < kMinSize || *height < kMinSize || *width > kMaxSize || *height > kMaxSize) {
                why = "a size is two whole numbers of pixels from 16 to 8192, not " + Quoted(args);
                return false;
            }
            // The width travels in `id`, and Run's Resize case reads it back from there.
            a.id = *width;
            a.height = *height;
            return true;
        }
        case Kind::Text:
        case Kind::ClickWidget:
        case Kind::Dump:
        case Kind::Screenshot:
            if (args.empty()) {
                why = a.kind == Kind::Text ? "needs the text to type" : a.kind == Kind::ClickWidget ? "needs a widget's path" : "needs a file name";
                return false;
            }
            // Blanks inside the argument are kept; those around it were trimmed by Split, so a
            // text cannot begin or end with a space.
            a.text = std::string(args);
            return true;
        case Kind::SlideWidget: {
            // Split at the last blank, because a path may hold spaces: "Menu/Master Volume 0.5"
            // gives the path "Menu/Master Volume" and the value 0.5. A single word has no blank
            // and is refused. The slider's range is unknown here, so Run clamps the value.
            const std::size_t cut = args.find_last_of(" \t");
            auto v = cut == std::string_view::npos ? std::nullopt : Number<float>(args.substr(cut + 1));
            if (!v) {
                why = "needs PATH VALUE";
                return false;
            }
            a.text = std::string(Trim(args.substr(0, cut)));
            a.value = *v;
            return true;
        }
        case Kind::Quit: return count(0, "nothing more");
    }
    // Each case above returns. A Kind added without a case would end here and be accepted with its
    // arguments ignored.
    return true;
}

// ---------------------------------------------------------------- running

SDL_Event KeyEvent(Engine::Key key, bool down) {
    // The key is given by its scancode, the physical key; the keysym's `sym` is not filled in.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(Engine::DeviceInput::ScancodeOf(key));
    return e;
}

// Drawable pixels to the window points SDL's mouse events carry.
SDL_Event MouseEvent(Uint32 type, float x, float y, float pixelsPerPoint) {
    SDL_Event e{};
    e.type = type;
    // SDL's mouse events hold whole points, so neighbouring pixels can share one: at 2 pixels per
    // point, x = 300 and x = 301 both become 150.
    const int px = static_cast<int>(std::floor(x / pixelsPerPoint)), py = static_cast<int>(std::floor(y / pixelsPerPoint));
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = px;
        e.motion.y = py;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        // Stays 1 even for clicks in quick succession, so a script's clicks never carry SDL's
        // double-click count.
        e.button.clicks = 1;
        e.button.x = px;
        e.button.y = py;
    }
    return e;
}

// SDL gives a finger's place as a fraction of the window, not in points, so pixelsPerPoint plays
// no part: x = 640 on a drawable 1280 wide becomes 0.5. The size is read when the action runs, so
// an earlier resize counts. The lower bound of 1 prevents a division by zero.
SDL_Event FingerEvent(Uint32 type, int id, float x, float y, const ScriptHost& host) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = kScriptTouchDevice;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / static_cast<float>(std::max(host.drawableWidth(), 1));
    e.tfinger.y = y / static_cast<float>(std::max(host.drawableHeight(), 1));
    e.tfinger.pressure = 1;
    return e;
}

// The enum's number goes straight into SDL's field, so GamepadButton has to number its buttons as
// SDL does. PadAxisEvent relies on the same for its axes.
SDL_Event PadButtonEvent(Engine::GamepadButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = kScriptPad;
    e.cbutton.button = static_cast<Uint8>(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// The game's reading (sticks with y up, triggers 0..1) as SDL's raw value (y down).
SDL_Event PadAxisEvent(Engine::GamepadAxis axis, float value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = kScriptPad;
    e.caxis.axis = static_cast<Uint8>(axis);
    const bool y = axis == Engine::GamepadAxis::LeftY || axis == Engine::GamepadAxis::RightY;
    // Scaling by 32767 keeps both ends within a Sint16: 1 becomes 32767 and -1 becomes -32767.
    // With a y axis the sign turns, so leftY at 0.5 is sent as -16384.
    e.caxis.value = static_cast<Sint16>(std::lround((y ? -value : value) * 32767.0f));
    return e;
}

// SDL carries typed text in pieces of at most 31 bytes, cut between characters.
void TypeText(Engine::DeviceInput& device, const std::string& text) {
    // One byte of SDL's buffer stays free for the terminating zero.
    constexpr std::size_t kPiece = sizeof(SDL_TextInputEvent::text) - 1;
    std::size_t at = 0;
    while (at < text.size()) {
        // Steps back while the next piece would begin with a UTF-8 continuation byte (10xxxxxx).
        // With 30 ASCII bytes before a two-byte character, 31 falls inside it, so the piece ends
        // at 30 and the character opens the next one. Keeping at least one byte lets malformed
        // text still move forward.
        std::size_t end = std::min(at + kPiece, text.size());
        while (end > at + 1 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::memcpy(e.text.text, text.data() + at, end - at);
        device.HandleEvent(e);
        at = end;
    }
}

bool WriteDump(const std::string& path, const std::string& text, std::string& error) {
    struct stat info {};
    // A path that stat cannot find is no error here, as the file is created below. An existing
    // FIFO or device is refused, since writing to it could block the run.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = "cannot write the dump to " + path + ": not a regular file";
        return false;
    }
    try {
        Engine::WritableFile file = Engine::WritableFile::CreateOrTruncate(path);
        file.WriteAll({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        // Closed inside the try, so that a FileError raised at this point is reported like one
        // from the write.
        file.Close();
    } catch (const Engine::FileError& e) {
        error = e.what();
        return false;
    }
    return true;
}

}  // namespace

// Replaces whatever `out` held. After a failure it keeps the actions read before the bad line, not
// yet sorted, so it should not be run.
bool InputScript::Parse(std::string_view text, InputScript& out, std::string& error) {
    out = InputScript{};
    int line = 0;
    std::size_t start = 0;
    // With <= a last line without a newline is still read. Text ending in '\n' gets one more pass
    // over an empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows.
        ++line;
        const std::string_view content = Trim(WithoutComment(text.substr(start, end - start)));
        start = end + 1;
        if (content.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line) + ": " + why;
            return false;
        };
        // "1.5 click-widget Menu/Play" gives the seconds "1.5", the action "click-widget" and the
        // arguments "Menu/Play".
        const auto [seconds, rest] = Split(content);
        const auto [action, args] = Split(rest);
        auto at = Number<double>(seconds);
        if (!at || *at < 0 || *at > kMaxSeconds) return fail("a line starts with the seconds since start-up, not " + Quoted(seconds));
        ScriptAction a;
        a.at = *at;
        // Kept because sorting moves actions away from their lines, and RunDue names the line when
        // one fails.
        a.line = line;
        const auto known = std::find_if(std::begin(kActions), std::end(kActions), [&](const auto& k) { return k.name == action; });
        if (known == std::end(kActions)) return fail(action.empty() ? "an action follows the seconds" : "unknown action " + Quoted(action));
        a.kind = known->kind;
        std::string why;
        if (!ParseArguments(args, a, why)) return fail(std::string(action) + " " + why);
        out.actions_.push_back(std::move(a));
    }
    // Lines may be written out of time order, and RunDue stops at the first action not yet due, so
    // the list has to be sorted. The sort must be stable: a keydown and keyup of the same second
    // would otherwise be free to swap.
    std::stable_sort(out.actions_.begin(), out.actions_.end(), [](const ScriptAction& a, const ScriptAction& b) { return a.at < b.at; });
    return true;
}

bool InputScript::Load(const std::string& path, InputScript& out, std::string& error) {
    // A FIFO or a device would block or never end: only a regular file is a script.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that exists but could not be opened. An empty file sets the fail bit on
    // `text` rather than on `in`, so it passes and gives an empty script.
    if (!in && !in.eof()) {
        error = "cannot read " + path;
        return false;
    }
    return Parse(text.str(), out, error);
}

bool InputScript::LoadOption(const std::string& path, InputScript& out) {
    // No option given is a success, and `out` stays as the caller made it.
    if (path.empty()) return true;
    std::string error;
    if (Load(path, out, error)) return true;
    std::cerr << "kestrel: --input-script " << path << ": " << error << "\n";
    return false;
}

// Runs as many actions as are due, so several can go in between two frames. done() is asked before
// each one, which makes a quit drop the actions after it, even those of the same second.
bool InputScript::RunDue(double unscaledTime, ScriptHost& host, Engine::Runtime& runtime, std::string& error) {
    constexpr double kEpsilon = 1e-6;  // sixtieths of a second do not add up exactly
    // With the tolerance, an action at 0.5 runs when the clock reads 0.4999995 instead of one
    // frame late.
    while (!done() && actions_[next_].at <= unscaledTime + kEpsilon) {
        // The position moves on before the action runs, so a failed action is not tried again by a
        // later call.
        const ScriptAction& a = actions_[next_++];
        std::string why;
        if (!Run(a, host, runtime, why)) {
            error = "line " + std::to_string(a.line) + ": " + why;
            return false;
        }
    }
    return true;
}

// Carries out one action at once. The press and the release of a key, click or pad action are
// handed over together; nothing here waits for a frame between them, which is why FramePump has
// inputSettled.
bool InputScript::Run(const ScriptAction& a, ScriptHost& host, Engine::Runtime& runtime, std::string& error) {
    Engine::DeviceInput& device = host.device();
    // MouseEvent divides by this, so a host reporting 0 must not get through.
    const float ppp = std::max(host.pixelsPerPoint(), 0.01f);
    Engine::UiLayer& ui = Engine::UiLayer::Of(runtime);
    auto mouse = [&](Uint32 type, float x, float y) { device.HandleEvent(MouseEvent(type, x, y, ppp)); };
    // The pointer is moved first, so that the press finds it already over the target.
    auto click = [&](float x, float y) {
        mouse(SDL_MOUSEMOTION, x, y);
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        mouse(SDL_MOUSEBUTTONUP, x, y);
    };
    switch (a.kind) {
        case Kind::Key:
            device.HandleEvent(KeyEvent(a.key, true));
            device.HandleEvent(KeyEvent(a.key, false));
            return true;
        case Kind::KeyDown: device.HandleEvent(KeyEvent(a.key, true)); return true;
        case Kind::KeyUp: device.HandleEvent(KeyEvent(a.key, false)); return true;
        case Kind::Click: click(a.x, a.y); return true;
        case Kind::MouseDown:
            mouse(SDL_MOUSEMOTION, a.x, a.y);  // a real mouse is there before it presses
            mouse(SDL_MOUSEBUTTONDOWN, a.x, a.y);
            return true;
        case Kind::MouseMove: mouse(SDL_MOUSEMOTION, a.x, a.y); return true;
        case Kind::MouseUp:
            // Moved before the release, so a drag ends at X Y even without a mousemove before it.
            mouse(SDL_MOUSEMOTION, a.x, a.y);
            mouse(SDL_MOUSEBUTTONUP, a.x, a.y);
            return true;
        case Kind::Wheel: {
            mouse(SDL_MOUSEMOTION, a.x, a.y);  // the wheel scrolls what the mouse is over
            SDL_Event e{};
            e.type = SDL_MOUSEWHEEL;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            // SDL has both a whole and a precise count. A turn of 0.4 notches rounds to 0 in `y`
            // and survives only in `preciseY`.
            e.wheel.y = static_cast<Sint32>(std::lround(a.value));
            e.wheel.preciseY = a.value;
            device.HandleEvent(e);
            return true;
        }
        case Kind::TouchDown: device.HandleEvent(FingerEvent(SDL_FINGERDOWN, a.id, a.x, a.y, host)); return true;
        case Kind::TouchMove: device.HandleEvent(FingerEvent(SDL_FINGERMOTION, a.id, a.x, a.y, host)); return true;
        case Kind::TouchUp: device.HandleEvent(FingerEvent(SDL_FINGERUP, a.id, a.x, a.y, host)); return true;
        case Kind::Pad:
            device.HandleEvent(PadButtonEvent(a.button, true));
            device.HandleEvent(PadButtonEvent(a.button, false));
            return true;
        case Kind::PadDown: device.HandleEvent(PadButtonEvent(a.button, true)); return true;
        case Kind::PadUp: device.HandleEvent(PadButtonEvent(a.button, false)); return true;
        case Kind::PadAxis: device.HandleEvent(PadAxisEvent(a.axis, a.value)); return true;
        case Kind::Tilt:
            // What an accelerometer reports (m/s², the force holding the device up) for a pull of
            // gravity of (x, y, z) g.
            device.SetAccelerometerReading(Engine::Vec3{a.x, a.y, a.z} * -SDL_STANDARD_GRAVITY);
            return true;
        case Kind::Text: TypeText(device, a.text); return true;
        case Kind::Resize: host.Resize(a.id, a.height); return true;
        case Kind::ClickWidget: {
            // Out of sight in a scroll view, it is scrolled to first, as a player would.
            ui.ScrollWidgetIntoView(a.text);
            // Looked up after the scrolling, so that the rectangle read below is the widget's new
            // place.
            Engine::RectTransform* rt = ui.FindWidget(a.text);
            const Engine::UiRect screen{0, 0, static_cast<float>(ui.width()), static_cast<float>(ui.height())};
            // The part a player could hit: the widget cut by its clip rectangle and by the screen.
            // A button from x = 1200 to 1400 on a screen 1280 wide is clicked at 1240, not at its
            // own centre of 1300, which lies outside. A path that finds no widget gives an empty
            // rectangle and so the same error.
            const Engine::UiRect visible = rt ? rt->pixelRect().Intersect(rt->clipRect()).Intersect(screen) : Engine::UiRect{};
            if (visible.empty()) {
                error = "click-widget: no widget " + Quoted(a.text) + " is shown on the screen";
                return false;
            }
            // Asked at the very point that is clicked; a non-empty answer names what would take
            // the press instead.
            if (const std::string over = ui.PressTakenFrom(a.text, visible.center()); !over.empty()) {
                error = "click-widget: " + Quoted(a.text) + " is covered by " + Quoted(over);
                return false;
            }
            click(visible.center().x, visible.center().y);
            return true;
        }
        case Kind::SlideWidget: {
            ui.ScrollWidgetIntoView(a.text);
            Engine::RectTransform* rt = ui.FindWidget(a.text);
            // Null both for an unknown path and for a widget that is no slider. The test below
            // checks it first, so `rt` is not used when it is null.
            Engine::Slider* slider = rt ? rt->GetComponent<Engine::Slider>() : nullptr;
            if (!slider || rt->pixelRect().Intersect(rt->clipRect()).empty()) {
                error = "slide-widget: no slider " + Quoted(a.text) + " is shown on the screen";
                return false;
            }
            const Engine::UiRect r = rt->pixelRect();
            float left = 0, right = 0;
            // Fills in the x positions that stand for the slider's lowest and highest value.
            slider->Travel(r, rt->canvasScale(), left, right);
            const float span = slider->maxValue - slider->minValue;
            // The wanted value as a fraction of the range, held to 0..1, so a value past either
            // end drags to that end. A slider whose minimum equals its maximum gives 0 instead of
            // a division by zero.
            const float t = span != 0 ? Engine::Clamp01((a.value - slider->minValue) / span) : 0.0f;
            const float y = r.y + r.h * 0.5f;
            // The drag starts where the knob is now. With a travel from 100 to 300 and a range of
            // 0..10, a slider at 5 is pressed at x = 200, and a VALUE of 2.5 drags it to x = 150.
            const float from = left + (right - left) * slider->normalizedValue(), to = left + (right - left) * t;
            if (const std::string over = ui.PressTakenFrom(a.text, {from, y}); !over.empty()) {
                error = "slide-widget: " + Quoted(a.text) + " is covered by " + Quoted(over);
                return false;
            }
            // Pressed on the knob, dragged along, let go: as a finger or the mouse would.
            mouse(SDL_MOUSEMOTION, from, y);
            mouse(SDL_MOUSEBUTTONDOWN, from, y);
            // MouseEvent floors this to a whole point, so the drag can stop slightly short of the
            // exact VALUE: a travel of 200 points resolves steps of 1/200 of the range.
            mouse(SDL_MOUSEMOTION, to, y);
            mouse(SDL_MOUSEBUTTONUP, to, y);
            return true;
        }
        // Indented by two spaces, with a newline at the end. It shows the interface as it stands
        // now, before input from the same second has had a frame to act.
        case Kind::Dump: return WriteDump(a.text, ui.Dump().dump(2) + "\n", error);
        case Kind::Screenshot: return host.Screenshot(a.text, error);
        // Only sets the flag: done() turns true, which stops RunDue, and whoever drives the run
        // sees it through quitRequested.
        case Kind::Quit: quit_ = true; return true;
    }
    return true;
}

}  // namespace Kestrel::App
