/*
 * Both hooks pass the UI layer's current size to Apply, which compares the RectTransform with the
 * chosen placement and writes only on a difference.
 */
#include "platform/ui/aspect_placement.h"

#include "platform/runtime/game_object.h"
#include "platform/ui/ui_layer.h"

namespace Kestrel::Engine {

void AspectPlacement::Apply(int width, int height) {
    // A square screen counts as landscape. The flag is updated even when there is no RectTransform
    // to place.
    portrait_ = height > width;
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    // Placed afresh only when something differs, so that the layer lays out again only then.
    const Placement& p = portrait_ ? portrait : landscape;
    Vec2 anchorMin, anchorMax, pivot;
    // Expands the preset into the vectors the RectTransform stores, so they can be compared field
    // by field.
    AnchorPreset(p.anchor, anchorMin, anchorMax, pivot);
    if (rt->anchorMin == anchorMin && rt->anchorMax == anchorMax && rt->pivot == pivot && rt->anchoredPosition == p.position &&
        rt->sizeDelta == p.size)
        return;
    rt->Place(p.anchor, p.position, p.size);
    UiLayer::Of(runtime()).MarkLayoutDirty();
}

void AspectPlacement::OnEnable() {
    UiLayer& ui = UiLayer::Of(runtime());
    Apply(ui.width(), ui.height());
}

void AspectPlacement::OnFrame() {
    UiLayer& ui = UiLayer::Of(runtime());
    Apply(ui.width(), ui.height());
}

}  // namespace Kestrel::Engine
