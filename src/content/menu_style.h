// The look of the title menus, shared by their pages: translucent dark panels with rounded
// corners, white text, the magenta accent of the readme's headers and the blue of its labels, and
// a few builders for what every page has (its panel, buttons, captions, the back button).
#pragma once

#include <string>

#include "platform/ui/aspect_placement.h"
#include "platform/ui/ui_builder.h"

namespace Kestrel::Content::MenuStyle {

inline constexpr Engine::Color kPanel{0.04f, 0.05f, 0.08f, 0.82f};     // dark glass over sky and road
inline constexpr Engine::Color kOutline{1, 1, 1, 0.10f};
inline constexpr Engine::Color kAccent{1.0f, 0.0f, 0.4667f, 1};        // #FF0077
inline constexpr Engine::Color kBlue{0.0f, 0.4863f, 1.0f, 1};          // #007CFF
inline constexpr Engine::Color kDim{1, 1, 1, 0.66f};                   // secondary text
inline constexpr Engine::Color kGold{1.0f, 0.80f, 0.22f, 1};           // 1st place, unlocked
inline constexpr Engine::Color kSilver{0.80f, 0.84f, 0.90f, 1};
inline constexpr Engine::Color kBronze{0.86f, 0.55f, 0.30f, 1};
inline constexpr float kPanelRadius = 22;   // canvas units
inline constexpr float kButtonRadius = 14;  // canvas units
inline constexpr float kMargin = 56;        // canvas units from the screen's edges
inline constexpr float kPad = 28;           // canvas units inside a panel
// The canvas in portrait: narrower than the landscape layout, so that a phone held upright shows
// the pages at nearly the size a landscape phone does instead of squeezing 1280 units into its
// width. Every page has a placement for it.
inline constexpr Engine::Vec2 kPortraitReference{760, 1280};
inline constexpr float kPortraitWidth = kPortraitReference.x - 2 * kPad;  // a page's width in portrait

using Placement = Engine::AspectPlacement::Placement;
// Places `widget` for landscape now and gives it both placements to follow the screen.
void Placements(Engine::Component& widget, Placement landscape, Placement portrait);
// A widget spanning `from` to `to` of its parent's width inside the padding `pad`, `top` units
// from the parent's top and `height` tall: columns that keep their shares at any width.
void Columns(Engine::Component& widget, float from, float to, float top, float height, float pad = kPad);

// A page: a dark rounded panel that takes the back action, fading in on unscaled time.
Engine::Panel& PagePanel(Engine::GameObject& parent, std::string name, Engine::Anchor anchor, Engine::Vec2 position,
                         Engine::Vec2 size);
// A transparent container (a page made of several panels).
Engine::Panel& Container(Engine::GameObject& parent, std::string name, Engine::Anchor anchor, Engine::Vec2 position,
                         Engine::Vec2 size);
Engine::Button& MenuButton(Engine::GameObject& parent, std::string name, std::string label, Engine::Anchor anchor,
                           Engine::Vec2 position, Engine::Vec2 size, float fontSize = 28);
// A button with a second, smaller line under its label.
Engine::Button& CaptionedButton(Engine::GameObject& parent, std::string name, std::string label, std::string caption,
                                Engine::Anchor anchor, Engine::Vec2 position, Engine::Vec2 size);
// A small upper-case heading in the accent colour.
Engine::Text& Caption(Engine::GameObject& parent, std::string name, std::string text, Engine::Anchor anchor,
                      Engine::Vec2 position, Engine::Vec2 size);
Engine::Text& Label(Engine::GameObject& parent, std::string name, std::string text, float fontSize, Engine::Anchor anchor,
                    Engine::Vec2 position, Engine::Vec2 size, Engine::HorizontalAlign align = Engine::HorizontalAlign::Left);
// A dialog: a modal full-screen dimmer that takes the back action, with a dark box of `size` in its
// middle; its widgets are its children, placed around the centre.
Engine::Panel& DialogPanel(Engine::GameObject& parent, std::string name, Engine::Vec2 size);
// "backButton" at the page's bottom left.
Engine::Button& BackButton(Engine::GameObject& page, std::string label = "Back");
// A scroll view filling a page above its bottom row of buttons.
Engine::ScrollView& PageScroll(Engine::GameObject& page, std::string name, float bottomRoom);

}  // namespace Kestrel::Content::MenuStyle
