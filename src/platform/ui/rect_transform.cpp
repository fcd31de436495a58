#include "platform/ui/rect_transform.h"

#include <utility>
#include <vector>

#include "platform/runtime/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_layer.h"

namespace Kestrel::Engine {

void AnchorPreset(Anchor anchor, Vec2& anchorMin, Vec2& anchorMax, Vec2& pivot) {
    auto point = [&](float x, float y) { anchorMin = anchorMax = pivot = {x, y}; };
    switch (anchor) {
        case Anchor::TopLeft: point(0, 0); break;
        case Anchor::Top: point(0.5f, 0); break;
        case Anchor::TopRight: point(1, 0); break;
        case Anchor::Left: point(0, 0.5f); break;
        case Anchor::Center: point(0.5f, 0.5f); break;
        case Anchor::Right: point(1, 0.5f); break;
        case Anchor::BottomLeft: point(0, 1); break;
        case Anchor::Bottom: point(0.5f, 1); break;
        case Anchor::BottomRight: point(1, 1); break;
        case Anchor::Stretch: anchorMin = {0, 0}; anchorMax = {1, 1}; pivot = {0.5f, 0.5f}; break;
        case Anchor::StretchTop: anchorMin = {0, 0}; anchorMax = {1, 0}; pivot = {0.5f, 0}; break;
        case Anchor::StretchBottom: anchorMin = {0, 1}; anchorMax = {1, 1}; pivot = {0.5f, 1}; break;
        case Anchor::StretchHorizontal: anchorMin = {0, 0.5f}; anchorMax = {1, 0.5f}; pivot = {0.5f, 0.5f}; break;
        case Anchor::StretchVertical: anchorMin = {0.5f, 0}; anchorMax = {0.5f, 1}; pivot = {0.5f, 0.5f}; break;
    }
}

void RectTransform::Place(Anchor anchor, Vec2 position, Vec2 size) {
    AnchorPreset(anchor, anchorMin, anchorMax, pivot);
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::Fill(UiPadding inset) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0, 0};
    anchoredPosition = {inset.left, inset.top};
    sizeDelta = {-(inset.left + inset.right), -(inset.top + inset.bottom)};
}

void RectTransform::SwapPlacement(RectTransform& a, RectTransform& b) {
    std::swap(a.anchorMin, b.anchorMin);
    std::swap(a.anchorMax, b.anchorMax);
    std::swap(a.pivot, b.pivot);
    std::swap(a.anchoredPosition, b.anchoredPosition);
    std::swap(a.sizeDelta, b.sizeDelta);
}

std::string RectTransform::Path() const {
    std::vector<const GameObject*> chain;
    for (const Transform* t = &gameObject().transform(); t; t = t->parent()) {
        if (t->gameObject().GetComponent<Canvas>()) break;
        chain.push_back(&t->gameObject());
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name;
    }
    return path;
}

// Showing or hiding a widget changes what the pointer can hit: lay out again before the next event.
void RectTransform::OnEnable() { UiLayer::Of(runtime()).MarkLayoutDirty(); }
void RectTransform::OnDisable() { UiLayer::Of(runtime()).MarkLayoutDirty(); }

}  // namespace Kestrel::Engine
