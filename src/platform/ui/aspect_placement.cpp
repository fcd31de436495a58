#include "platform/ui/aspect_placement.h"

#include "platform/runtime/game_object.h"
#include "platform/ui/ui_layer.h"

namespace Kestrel::Engine {

void AspectPlacement::Apply(int width, int height) {
    const bool portrait = height > width;
    if (placed_ && portrait == portrait_) return;
    RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const Placement& p = portrait ? this->portrait : landscape;
    rt->Place(p.anchor, p.position, p.size);
    portrait_ = portrait;
    placed_ = true;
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
