// Places the active children of its object in a column (or a row), in order, with spacing and
// padding: the lists of the menus. Children keep their own size along the line; across it they
// are stretched (controlChildWidth) or aligned. With fitContent the group's own size along the
// line becomes what its children take, so a group inside a scroll view tells it how far to scroll.
#pragma once

#include "platform/runtime/component.h"
#include "platform/ui/ui_types.h"

namespace Kestrel::Engine {

class LayoutGroup : public Component {
public:
    bool vertical = true;
    float spacing = 12;               // canvas units between children
    UiPadding padding;                // canvas units inside the group's rectangle
    bool controlChildWidth = true;    // vertical: children as wide as the group (rows as tall)
    HorizontalAlign childAlignment = HorizontalAlign::Center;  // across a column when not stretched
    bool fitContent = false;

protected:
    void OnCreate() override { SkipUpdateHooks(); }
};

}  // namespace Kestrel::Engine
