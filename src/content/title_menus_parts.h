// The pages of the title menus, one builder each, over what they share. Only title_menus*.cpp
// include this.
#pragma once

#include <string>

#include "platform/ui/aspect_placement.h"
#include "platform/ui/ui_builder.h"
#include "ui/menu_focus.h"
#include "ui/title_ui.h"

namespace Kestrel::Content {

struct TitleMenuBuild {
    Engine::GameObject& canvas;
    TitleUI& ui;
    MenuFocus& focus;
    // Registers a page with its first widget for the keys (MenuFocus) and, unless it is one of
    // TitleUI's six, with TitleUI's further pages.
    void AddPage(Engine::GameObject& page, Engine::Selectable& first, bool further);
};

// Page size and place: centred under the header, the same on every page; in portrait as wide as
// the narrower canvas allows and tall.
inline constexpr Engine::Vec2 kPageSize{1168, 496};
inline constexpr Engine::Vec2 kPagePosition{0, 28};
inline constexpr Engine::AspectPlacement::Placement kPageLandscape{Engine::Anchor::Center, kPagePosition, kPageSize};
inline constexpr Engine::AspectPlacement::Placement kPagePortrait{Engine::Anchor::Center, {0, 20}, {704, 1030}};

// A page panel in the standard place.
Engine::Panel& StandardPage(Engine::GameObject& canvas, std::string name);

void BuildSettingPage(TitleMenuBuild& b);
void BuildPaintShop(TitleMenuBuild& b);
void BuildSocialPages(TitleMenuBuild& b);
void BuildControlsPage(TitleMenuBuild& b);

}  // namespace Kestrel::Content
