// Two placements for one widget, one for landscape screens and one for portrait, switched when
// the screen's shape changes: a page that sits beside something in landscape can sit below it in
// portrait. It owns its object's placement: it places the RectTransform when enabled and in every
// frame hook where the placement for the screen differs from the present one (the layer lays out
// after the frame hooks, so a new placement is drawn that frame).
#pragma once

#include "platform/runtime/component.h"
#include "platform/ui/rect_transform.h"

namespace Kestrel::Engine {

class AspectPlacement : public Component {
public:
    struct Placement {
        Anchor anchor = Anchor::Center;
        Vec2 position;
        Vec2 size{100, 100};
    };
    Placement landscape, portrait;

    bool portraitNow() const { return portrait_; }
    // Places the widget for a screen of width x height.
    void Apply(int width, int height);

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    bool portrait_ = false;
};

}  // namespace Kestrel::Engine
