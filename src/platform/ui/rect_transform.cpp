/*
 * Sets and reads the placement of a widget's rectangle, and finds what else its object carries.
 * Placement is anchors, pivot, position and size delta, with y growing downwards; the methods here
 * only store these values. The lookup of sibling components is cached and checked on each call, so
 * callers need not report added or removed components. Enabling or disabling marks the layout
 * dirty.
 */
#include "platform/ui/rect_transform.h"

#include <utility>
#include <vector>

#include "platform/runtime/drop_shadow.h"
#include "platform/runtime/game_object.h"
#include "platform/ui/back_handler.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/panel.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layer.h"
#include "platform/ui/widget_animation.h"

namespace Kestrel::Engine {

void AnchorPreset(Anchor anchor, Vec2& anchorMin, Vec2& anchorMax, Vec2& pivot) {
    // For the nine point anchors the pivot equals the anchor, so a widget at TopRight with
    // position (0, 0) touches that corner from inside.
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

// Insets of 10 left and 20 right give position 10 and size delta -30: the parent's width less
// both. The pivot at the top left lets the position be simply the left and top inset.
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

// Names are collected upwards and joined in reverse, as in "Menu/Play". The nearest object with a
// Canvas ends the walk and is left out, so the canvas's own path is empty.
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

const RectTransform::Parts& RectTransform::parts() {
    const auto& comps = gameObject().components();
    // The count shows a component added or removed; the last pointer also shows one removed and
    // another appended between calls. A component being destroyed makes the cache stale although
    // the list has not changed yet.
    bool fresh = parts_.count == comps.size() && parts_.last == (comps.empty() ? nullptr : comps.back().get());
    for (std::size_t i = 0; fresh && i < comps.size(); ++i) fresh = !comps[i]->IsDestroying();
    if (fresh) return parts_;
    Parts p;
    p.count = comps.size();
    p.last = comps.empty() ? nullptr : comps.back().get();
    bool destroying = false;
    for (const auto& owned : comps) {
        Component* c = owned.get();
        if (c->IsDestroying()) {
            destroying = true;
            continue;
        }
        if (auto* w = dynamic_cast<Widget*>(c)) {
            p.widgets.push_back(w);
            // The widget with the highest WidgetKind value names the object; on a tie the first
            // stays.
            if (!p.named || static_cast<int>(w->kind()) > static_cast<int>(p.named->kind())) p.named = w;
            // The first Selectable wins, except that a ScrollView gives way to a later one, so a
            // control on the same object is preferred.
            if (auto* sel = dynamic_cast<Selectable*>(w); sel && (!p.selectable || dynamic_cast<ScrollView*>(p.selectable))) p.selectable = sel;
            if (auto* sv = dynamic_cast<ScrollView*>(w)) p.scroll = sv;
            if (auto* pa = dynamic_cast<Panel*>(w)) p.panel = pa;
            if (auto* t = dynamic_cast<Text*>(w)) p.text = t;
        } else if (auto* g = dynamic_cast<LayoutGroup*>(c)) {
            p.group = g;
        } else if (auto* b = dynamic_cast<BackHandler*>(c)) {
            p.back = b;
        } else if (auto* a = dynamic_cast<WidgetAnimation*>(c)) {
            p.animation = a;
        } else if (auto* d = dynamic_cast<DropShadow*>(c)) {
            p.shadow = d;
        }
    }
    // No list has this size, so each call sorts again until the component has left the list.
    if (destroying) p.count = static_cast<std::size_t>(-1);  // sorted out again once it is gone
    parts_ = std::move(p);
    return parts_;
}

// Showing or hiding a widget changes what the pointer can hit: lay out again before the next event.
void RectTransform::OnEnable() { UiLayer::Of(runtime()).MarkLayoutDirty(); }
void RectTransform::OnDisable() { UiLayer::Of(runtime()).MarkLayoutDirty(); }

}  // namespace Kestrel::Engine
