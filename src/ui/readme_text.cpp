/*
 * Builds one long rich-text string out of sections. ReadmeText chooses between the fixed touch
 * controls and a list made from the bindings table, then appends the game modes and the credits.
 * For the bindings list, names go from the table through SteeringInputs or ActionInputs into
 * Inputs, which joins the keyboard and pad halves; Header and Line add the markup. Nothing is kept
 * between calls, so the text shows the bindings as they were when it was built and has to be built
 * again after they change.
 */
#include "ui/readme_text.h"

#include <algorithm>
#include <vector>

#include "controls/game_bindings.h"
#include "ui/binding_text.h"

namespace Kestrel {

namespace {

constexpr const char* kNewLine = "\r\n";
// Opens a colour that lasts until kEnd, so the two go in pairs; an unclosed one would run on into
// the text after the label.
constexpr const char* kBlue = "<color=#007CFF>";
constexpr const char* kEnd = "</color>";

std::string Header(const char* title) {
    // The chain starts from a std::string because two character pointers can't be added. The tags
    // close in the reverse order of their opening.
    return std::string("<b><size=88><color=#FF0077FF>") + title + "</color></size></b>" + kNewLine;
}

std::string Line(const std::string& label, const std::string& what) {
    // Only the label is coloured: "Gas" and "Up, W" give "<color=#007CFF>Gas</color>: Up, W" and a
    // line break. The break is included, so callers join lines without adding one.
    return kBlue + label + kEnd + ": " + what + kNewLine;
}

// The lines as they read on a phone: tilt and the buttons on the screen.
std::string TouchControls() {
    // Same labels in the same order as DeviceControls; an action added to one list needs its line
    // in the other too.
    return Header("Controls") + Line("Steering", "Tilting the device") + Line("Gas", "Right-bottom screen button") +
           Line("Brake", "Right-bottom screen button") + Line("Shift up", "Swipe up") + Line("Shift down", "Swipe down") +
           Line("Switch the camera", "Swipe left") + Line("Pause the game", "Left-bottom screen button") +
           Line("Reset your car", "Left-bottom screen button");
}

// The result can be null for an action the table doesn't hold, so SteeringInputs and ActionInputs
// test it before use.
const Engine::ActionBinding* Find(const Engine::InputBindings& b, std::string_view action) {
    return b.FindAction(action);
}

// "Up, W;  pad: Right trigger", or whichever half there is.
std::string Inputs(const std::string& keys, const std::string& pad) {
    // Steering with no input in either direction ends here, and so does an action with no entry in
    // the table; the line then tells the player where to bind it instead of ending after the
    // colon.
    if (keys.empty() && pad.empty()) return "not bound (see Controls on the main menu)";
    if (pad.empty()) return keys;
    if (keys.empty()) return "pad: " + pad;
    return keys + ";  pad: " + pad;
}

// Steering pairs the two directions: "Left arrow / Right arrow, A / D".
std::string Pairs(const std::vector<std::string>& left, const std::vector<std::string>& right) {
    std::string out;
    // Runs to the longer list, pairing by position, with an empty string where the shorter one has
    // run out. {"Left arrow", "A"} and {"Right arrow"} give "Left arrow / Right arrow, A".
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::string l = i < left.size() ? left[i] : "", r = i < right.size() ? right[i] : "";
        // Two equal names are written once, so an input that reads the same in both directions
        // doesn't appear as "X / X". With one side empty the other stands alone, without the
        // slash.
        std::string pair = l == r ? l : l.empty() ? r : r.empty() ? l : l + " / " + r;
        if (pair.empty() || out.find(pair) != std::string::npos) continue;
        if (!out.empty()) out += ", ";
        out += pair;
    }
    return out;
}

// Steering is two actions in the table but one line in the readme, so it can't go through
// ActionInputs, which looks up a single action.
std::string SteeringInputs(const Engine::InputBindings& b) {
    const Engine::ActionBinding* left = Find(b, Actions::kSteerLeft);
    const Engine::ActionBinding* right = Find(b, Actions::kSteerRight);
    // Stands in for a direction with no entry, so the loops below need no null tests. It must live
    // as long as l and r, which may refer to it.
    const Engine::ActionBinding none;
    const Engine::ActionBinding& l = left ? *left : none;
    const Engine::ActionBinding& r = right ? *right : none;
    std::vector<std::string> lk, rk, lp, rp;
    for (auto k : l.keys) lk.push_back(KeyDisplayName(k));
    for (auto k : r.keys) rk.push_back(KeyDisplayName(k));
    // Pad names go in lists of their own, so a key is never paired with a button and Inputs can
    // label the pad half.
    for (auto p : l.buttons) lp.push_back(ButtonDisplayName(p));
    for (auto p : r.buttons) rp.push_back(ButtonDisplayName(p));
    // Axes follow the buttons in the same lists. As Pairs goes by position, an axis meets its
    // opposite when both directions have the same number of buttons and list their axes in the
    // same order.
    for (const auto& a : l.axes) lp.push_back(AxisDisplayName(a));
    for (const auto& a : r.axes) rp.push_back(AxisDisplayName(a));
    return Inputs(Pairs(lk, rk), Pairs(lp, rp));
}

std::string ActionInputs(const Engine::InputBindings& b, std::string_view action) {
    const Engine::ActionBinding* a = Find(b, action);
    // A missing action is passed on as two empty halves, so the "not bound" wording stays in
    // Inputs alone.
    return a ? Inputs(KeysText(*a), PadText(*a)) : Inputs("", "");
}

// The keys and pad buttons of the bindings table, in the same order and colours.
std::string DeviceControls(const Engine::InputBindings& b) {
    // Line breaks come from Header and Line, so the parts are simply added up; the order of the
    // calls is the order on the page.
    return Header("Controls") + Line("Steering", SteeringInputs(b)) + Line("Gas", ActionInputs(b, Actions::kGas)) +
           Line("Brake", ActionInputs(b, Actions::kBrake)) + Line("Shift up", ActionInputs(b, Actions::kShiftUp)) +
           Line("Shift down", ActionInputs(b, Actions::kShiftDown)) +
           Line("Switch the camera", ActionInputs(b, Actions::kCamera)) +
           Line("Pause the game", ActionInputs(b, Actions::kPause)) +
           Line("Reset your car", ActionInputs(b, Actions::kReset));
}

std::string GameModes() {
    // The sentence on the time limit is added without Line because it continues the Arcade entry:
    // it has no label of its own and needs its break written out. The two entries with an X each
    // cover several modes that differ in length, so a new length needs no new line here.
    return Header("Game Modes") + Line("Arcade", "Move forward farther away with the arcade-style rule") +
           "The time limit is extended every time you reach the checkpoint" + kNewLine +
           Line("Run For X Minutes", "Move forward farther away in X minutes") +
           Line("Run X km", "Run the constant distance as fast as possible") +
           Line("Free Run", "Practice driving and optimize the car settings");
}

}  // namespace

// The notices of the libraries the menus are drawn with, as their packages carry them (Debian's
// copyright files of fonts-dejavu-core, libimgui-dev, libfreetype6 and libstb-dev). FreeType is
// used under its own licence (the FTL), not the GPL, so its credit line is the one the FTL asks for.
std::string CreditsText() {
    // Adjacent literals are joined by the compiler, so the wraps in the source don't show in the
    // text: a paragraph ends only where n stands, and n + n leaves an empty line between two
    // libraries. When rewrapping, keep the space at the end of each piece or two words run
    // together.
    const std::string n = kNewLine;
    return Header("Credits") +
           // The typeface.
           kBlue + "DejaVu Sans" + kEnd + " (the typeface)" + n +
           "Copyright (c) 2003 by Bitstream, Inc. All Rights Reserved. Bitstream Vera is a trademark of Bitstream, "
           "Inc. DejaVu changes are in public domain." + n +
           "Permission is hereby granted, free of charge, to any person obtaining a copy of the fonts accompanying "
           "this license (\"Fonts\") and associated documentation files (the \"Font Software\"), to reproduce and "
           "distribute the Font Software, including without limitation the rights to use, copy, merge, publish, "
           "distribute, and/or sell copies of the Font Software, and to permit persons to whom the Font Software is "
           "furnished to do so, subject to the following conditions:" + n +
           "The above copyright and trademark notices and this permission notice shall be included in all copies of "
           "one or more of the Font Software typefaces." + n +
           "The Font Software may be modified, altered, or added to, and in particular the designs of glyphs or "
           "characters in the Fonts may be modified and additional glyphs or characters may be added to the Fonts, "
           "only if the fonts are renamed to names not containing either the words \"Bitstream\" or the word "
           "\"Vera\"." + n +
           "This License becomes null and void to the extent applicable to Fonts or Font Software that has been "
           "modified and is distributed under the \"Bitstream Vera\" names." + n +
           "The Font Software may be sold as part of a larger software package but no copy of one or more of the "
           "Font Software typefaces may be sold by itself." + n +
           "THE FONT SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT "
           "NOT LIMITED TO ANY WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT OF "
           "COPYRIGHT, PATENT, TRADEMARK, OR OTHER RIGHT. IN NO EVENT SHALL BITSTREAM OR THE GNOME FOUNDATION BE "
           "LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, INCLUDING ANY GENERAL, SPECIAL, INDIRECT, INCIDENTAL, OR "
           "CONSEQUENTIAL DAMAGES, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF THE USE "
           "OR INABILITY TO USE THE FONT SOFTWARE OR FROM OTHER DEALINGS IN THE FONT SOFTWARE." + n +
           "Except as contained in this notice, the names of Gnome, the Gnome Foundation, and Bitstream Inc., shall "
           "not be used in advertising or otherwise to promote the sale, use or other dealings in this Font Software "
           "without prior written authorization from the Gnome Foundation or Bitstream Inc., respectively." + n + n +
           // The widget drawing.
           kBlue + "Dear ImGui" + kEnd + " (the interface's draw lists)" + n +
           "Copyright (c) 2014-2021 Omar Cornut" + n +
           "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
           "associated documentation files (the \"Software\"), to deal in the Software without restriction, "
           "including without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, "
           "and/or sell copies of the Software, and to permit persons to whom the Software is furnished to do so, "
           "subject to the following conditions:" + n +
           "The above copyright notice and this permission notice shall be included in all copies or substantial "
           "portions of the Software." + n +
           "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
           "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
           "EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER "
           "IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR "
           "THE USE OR OTHER DEALINGS IN THE SOFTWARE." + n + n +
           // The glyph rasteriser.
           kBlue + "FreeType" + kEnd + " (the type rasteriser), used under the FreeType License (FTL)" + n +
           "Portions of this software are copyright \u00A9 2022 The FreeType Project (www.freetype.org). All rights "
           "reserved." + n +
           "This software is based in part on the work of the FreeType Team." + n + n +
           // Screenshots and pictures.
           kBlue + "stb" + kEnd + " (image writing)" + n +
           "Copyright 2014-2022 Sean Barrett. Used under its public-domain dedication: this is free and "
           "unencumbered software released into the public domain." + n;
}

std::string ReadmeText(const Engine::Input::Capabilities& device, const Engine::InputBindings& bindings) {
    // Both are required because the touch list steers by tilting. A laptop with a touch screen but
    // no accelerometer gets the list from the bindings table.
    const bool phone = device.touchScreen && device.accelerometer;
    // The parentheses matter: + binds tighter than ?:, so without them a phone would get its
    // controls alone, with no modes or credits. Each section already ends its last line, so the
    // two breaks added here show as two empty lines.
    return (phone ? TouchControls() : DeviceControls(bindings)) + kNewLine + kNewLine + GameModes() + kNewLine + kNewLine +
           CreditsText();
}

}  // namespace Kestrel
