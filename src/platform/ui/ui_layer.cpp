// The layer's layout and drawing; its input, focus and testing surface are in ui_input.cpp.
#include "platform/ui/ui_layer.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/drop_shadow.h"
#include "platform/ui/back_handler.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/panel.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/widget_animation.h"

namespace Kestrel::Engine {

namespace {

// One axis of a RectTransform inside its parent's span [p0, p0 + pw).
void Axis(float p0, float pw, float aMin, float aMax, float pivot, float pos, float size, float& x, float& w) {
    // All inputs and results share the parent's unit. Equal anchors give a fixed size: in a span
    // of 0 to 100 with both anchors and the pivot at 0.5, pos 10 and size 40, the pivot point is
    // 60, so x is 40 and w is 40.
    const float a0 = p0 + pw * aMin, a1 = p0 + pw * aMax;
    // The size is added to the span between the anchors, so with anchors 0 and 1 a size of -20 in
    // a span of 100 gives a width of 80. An inset larger than the span ends at zero, not at a
    // negative width.
    w = std::max((a1 - a0) + size, 0.0f);
    const float p = a0 + (a1 - a0) * pivot + pos;
    x = p - w * pivot;
}

UiRect ToPixels(const UiRect& r, float s) {
    // Whole-pixel edges: panels and text origins land on the pixel grid.
    const float x0 = std::round(r.x * s), y0 = std::round(r.y * s);
    // The far edge is rounded by itself instead of the width, so neighbours that share an edge
    // still share it in pixels: x 10.4 with width 5.2 runs from 10 to 16.
    const float x1 = std::round(r.right() * s), y1 = std::round(r.bottom() * s);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

const char* WidgetKindName(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Panel: return "panel";
        case WidgetKind::Image: return "image";
        case WidgetKind::Text: return "text";
        case WidgetKind::Button: return "button";
        case WidgetKind::Toggle: return "toggle";
        case WidgetKind::Slider: return "slider";
        case WidgetKind::Scroll: return "scroll";
    }
    return "panel";
}

void Widget::OnCreate() {
    if (!GetComponent<RectTransform>())
        throw std::logic_error("widget on '" + gameObject().name + "' has no RectTransform: add one to its object before the widget");
}

UiLayer& UiLayer::Of(Runtime& runtime) {
    if (auto* l = runtime.FindService<UiLayer>()) return *l;
    return runtime.AddService(std::make_unique<UiLayer>(runtime));
}

UiLayer::UiLayer(Runtime& runtime) : runtime_(runtime), painter_(std::make_unique<UiPainter>()) {}
UiLayer::~UiLayer() = default;

void UiLayer::SetScreen(int width, int height, float pixelsPerPoint) {
    // From here the input's screen size is ignored until FollowInputScreen. Sizes below 1 become 1
    // and a density that is not positive becomes 1, so the layout has no zero-sized screen to deal
    // with.
    explicitScreen_ = true;
    screenWidth_ = std::max(width, 1);
    screenHeight_ = std::max(height, 1);
    pixelsPerPoint_ = pixelsPerPoint > 0 ? pixelsPerPoint : 1;
    layoutDirty_ = true;
}

int UiLayer::width() const { return explicitScreen_ ? screenWidth_ : std::max(runtime_.input().screenWidth(), 1); }
int UiLayer::height() const { return explicitScreen_ ? screenHeight_ : std::max(runtime_.input().screenHeight(), 1); }

void UiLayer::AddCanvas(Canvas& c) {
    if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) {
        // Zero means not numbered yet. A canvas that is removed and added again keeps its first
        // number, and with it its place among canvases of equal sortOrder.
        if (c.order_ == 0) c.order_ = ++nextCanvasOrder_;
        canvases_.push_back(&c);
    }
    layoutDirty_ = true;
}

void UiLayer::RemoveCanvas(Canvas& c) {
    std::erase(canvases_, &c);
    layoutDirty_ = true;
}

// ---------------------------------------------------------------- layout

void UiLayer::EnsureLayout() {
    if (layoutDirty_) UpdateLayout();
}

void UiLayer::UpdateLayout() {
    if (!fontsTried_) {
        // Set before the attempt, so a failed load is reported once and not again at each layout.
        fontsTried_ = true;
        if (!fonts_.Load(fontError_)) runtime_.ReportError("interface: " + fontError_);
    }
    // Cleared before the work, so a change that marks the layout dirty while it runs is still
    // picked up by the next EnsureLayout.
    layoutDirty_ = false;
    nodes_.clear();
    widgets_.clear();
    modalNode_ = -1;
    // Nodes are added in this order and drawn in it, so a later canvas covers an earlier one. It
    // also makes the last modal panel found the topmost one.
    std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->order_ < b->order_;
    });
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && !c->IsDestroying()) LayOutCanvas(*c);
    // A scroll view holds the focus itself only when nothing inside it can.
    for (Node& n : nodes_) {
        if (!n.scroll) continue;
        bool inner = false;
        const int self = static_cast<int>(&n - nodes_.data());
        // A subtree is the contiguous run from self + 1 up to end. Nested scroll views do not
        // count themselves, but the widgets inside them do.
        for (int k = self + 1; k < n.end && !inner; ++k)
            inner = nodes_[k].selectable && nodes_[k].selectable->IsInteractable() && !nodes_[k].scroll;
        n.scroll->hasFocusableChildren_ = inner;
    }
    // A focused widget that got no node in this layout, for example because its object was
    // deactivated, loses the focus here.
    if (Selectable* f = focus_.get(); f && NodeOf(f) < 0) focus_ = nullptr;
}

void UiLayer::LayOutCanvas(Canvas& canvas) {
    const int w = width(), h = height();
    // Rectangles below are in canvas units and clips in pixels: a 1280 by 720 screen at scale 2
    // gives a canvas of 640 by 360 units, while the clip stays 1280 by 720.
    canvas.scale_ = canvas.ComputeScale(w, h, pixelsPerPoint_);
    canvas.rect_ = {0, 0, w / canvas.scale_, h / canvas.scale_};
    LayOutChildren(canvas.gameObject(), canvas.rect_, -1, {0, 0, static_cast<float>(w), static_cast<float>(h)}, canvas.scale_, canvas);
}

// Gives the height in canvas units for a known width. Enabled text with autoHeight decides first,
// then an enabled group with fitContent, which measures its children recursively; anything else
// keeps sizeDelta.y.
float UiLayer::MeasureHeight(GameObject& object, RectTransform& rt, float width, float scale) {
    const RectTransform::Parts& parts = rt.parts();
    if (Text* t = parts.text; t && t->autoHeight && t->enabled()) return t->PreferredHeight(fonts_, width, scale);
    LayoutGroup* g = parts.group;
    if (!g || !g->fitContent || !g->enabled()) return rt.sizeDelta.y;
    const float inner = std::max(width - g->padding.left - g->padding.right, 0.0f);
    float total = 0, tallest = 0;
    int count = 0;
    for (Transform* child : object.transform().children()) {
        GameObject& go = child->gameObject();
        // Inactive, dying and disabled children take no space. PlaceGroupChildren applies the same
        // test, and the two must stay alike or the measured height no longer matches the placed
        // children.
        RectTransform* c = go.activeSelf() && !go.IsDestroying() ? go.GetComponent<RectTransform>() : nullptr;
        if (!c || !c->enabled()) continue;
        // The width must be the one PlaceGroupChildren will give the child, since wrapped text
        // changes its height with it.
        const float cw = g->vertical ? (g->controlChildWidth ? inner : c->sizeDelta.x) : c->sizeDelta.x;
        const float ch = MeasureHeight(go, *c, cw, scale);
        total += ch;
        tallest = std::max(tallest, ch);
        ++count;
    }
    // With padding 10 and 10, spacing 5 and children of 30 and 40, a column is 20 + 70 + 5 = 95
    // high and a row 20 + 40 = 60. The max keeps an empty group from subtracting a gap.
    if (g->vertical) return g->padding.top + g->padding.bottom + total + g->spacing * std::max(count - 1, 0);
    return g->padding.top + g->padding.bottom + tallest;
}

// Places direct children from this object's final rectangle, so it runs after the scroll offset is
// applied and before LayOutChildren descends. Children that do not fit run past the inner area;
// they are not shrunk.
void UiLayer::PlaceGroupChildren(GameObject& object, RectTransform& rt, float scale) {
    LayoutGroup* g = rt.parts().group;
    const UiRect& rect = rt.rect_;
    if (!g || !g->enabled()) return;
    const UiRect inner{rect.x + g->padding.left, rect.y + g->padding.top, std::max(rect.w - g->padding.left - g->padding.right, 0.0f),
                       std::max(rect.h - g->padding.top - g->padding.bottom, 0.0f)};
    float along = g->vertical ? inner.y : inner.x;
    for (Transform* child : object.transform().children()) {
        GameObject& go = child->gameObject();
        RectTransform* c = go.activeSelf() && !go.IsDestroying() ? go.GetComponent<RectTransform>() : nullptr;
        if (!c || !c->enabled()) continue;
        UiRect r;
        if (g->vertical) {
            r.w = g->controlChildWidth ? inner.w : c->sizeDelta.x;
            r.h = MeasureHeight(go, *c, r.w, scale);
            r.y = along;
            // With 200 inside and a child of 120 the slack is 80, which shifts the child by 0, 40
            // or 80. A child wider than the inside has negative slack and, when centred, sticks
            // out on both sides.
            const float slack = inner.w - r.w;
            r.x = inner.x + (g->childAlignment == HorizontalAlign::Left ? 0 : g->childAlignment == HorizontalAlign::Center ? slack * 0.5f : slack);
            along += r.h + g->spacing;
        } else {
            r.w = c->sizeDelta.x;
            // In a row controlChildWidth acts on the height: the child fills the inner height and
            // keeps its own width.
            r.h = g->controlChildWidth ? inner.h : MeasureHeight(go, *c, r.w, scale);
            r.x = along;
            r.y = inner.y + (inner.h - r.h) * 0.5f;
            along += r.w + g->spacing;
        }
        c->rect_ = r;
        // Tells LayOutChildren to keep this rectangle instead of computing one from the anchors.
        c->placedByParent_ = true;
    }
}

int UiLayer::AddNode(RectTransform& rt, int parentNode, const UiRect& clip) {
    const RectTransform::Parts& parts = rt.parts();
    Node n;
    n.rt = &rt;
    n.canvas = rt.canvas_;
    n.parent = parentNode;
    n.clip = clip;
    // Read from the parent's node, which therefore has to be added first. The parent itself counts
    // when it is a scroll view; otherwise its own ancestor is passed down.
    n.scrollAncestor = parentNode < 0 ? -1 : (nodes_[parentNode].scroll ? parentNode : nodes_[parentNode].scrollAncestor);
    n.widgetBegin = static_cast<std::uint32_t>(widgets_.size());
    widgets_.insert(widgets_.end(), parts.widgets.begin(), parts.widgets.end());
    n.widgetCount = static_cast<std::uint32_t>(parts.widgets.size());
    n.named = parts.named;
    n.selectable = parts.selectable;
    n.scroll = parts.scroll;
    n.panel = parts.panel;
    n.back = parts.back;
    n.animation = parts.animation;
    n.shadow = parts.shadow;
    // The size before the push is the index this node is about to get. A later modal panel
    // overwrites an earlier one.
    if (n.panel && n.panel->modal && n.panel->isActiveAndEnabled()) modalNode_ = static_cast<int>(nodes_.size());
    nodes_.push_back(n);
    return static_cast<int>(nodes_.size()) - 1;
}

// Walks depth first, so a node comes before its children and its subtree is contiguous. parentRect
// is in canvas units, clip in pixels, and parentNode is -1 directly under the canvas.
void UiLayer::LayOutChildren(GameObject& parent, const UiRect& parentRect, int parentNode, const UiRect& clip, float scale, Canvas& canvas) {
    for (Transform* child : parent.transform().children()) {
        GameObject& go = child->gameObject();
        if (!go.activeSelf() || go.IsDestroying()) continue;
        RectTransform* rt = go.GetComponent<RectTransform>();
        if (!rt || !rt->enabled()) {
            LayOutChildren(go, parentRect, parentNode, clip, scale, canvas);  // a plain object groups without a rectangle
            continue;
        }
        if (!rt->placedByParent_) {
            UiRect r;
            Axis(parentRect.x, parentRect.w, rt->anchorMin.x, rt->anchorMax.x, rt->pivot.x, rt->anchoredPosition.x, rt->sizeDelta.x, r.x, r.w);
            float size = rt->sizeDelta.y;
            // Only a height that is not stretched is measured. With separate vertical anchors
            // sizeDelta.y is a correction to the stretched span and is used as it stands. The
            // width comes first because the measurement depends on it.
            if (rt->anchorMin.y == rt->anchorMax.y) size = MeasureHeight(go, *rt, r.w, scale);
            Axis(parentRect.y, parentRect.h, rt->anchorMin.y, rt->anchorMax.y, rt->pivot.y, rt->anchoredPosition.y, size, r.y, r.h);
            rt->rect_ = r;
        }
        // Used up at once, so the anchors apply again in the next layout if the group has been
        // disabled meanwhile.
        rt->placedByParent_ = false;
        rt->canvas_ = &canvas;
        rt->scale_ = scale;
        // Content of a scroll view moves up by its scroll position.
        if (parentNode >= 0 && nodes_[parentNode].scroll && nodes_[parentNode].scroll->content == rt) {
            ScrollView& sv = *nodes_[parentNode].scroll;
            const UiRect& view = nodes_[parentNode].rt->rect_;
            sv.viewport_ = view.h;
            sv.contentHeight_ = rt->rect_.h;
            // Adds what hangs below the view to what reaches above it. A view from 100 to 300 with
            // content from 100 to 500 scrolls by 200; content from 80 to 480 gives 180 + 20, also
            // 200.
            sv.maxScroll_ = std::max(rt->rect_.bottom() - view.bottom(), 0.0f) + std::max(view.y - rt->rect_.y, 0.0f);
            // Clamped at each layout, so content that shrinks pulls the position back into range.
            sv.position_ = Clamp(sv.position_, 0.0f, sv.maxScroll_);
            // Moved before the pixel rectangle is taken and the children are placed, so everything
            // inside the content follows.
            rt->rect_.y -= sv.position_;
        }
        rt->pixelRect_ = ToPixels(rt->rect_, scale);
        rt->clipRect_ = clip;
        const int node = AddNode(*rt, parentNode, clip);
        PlaceGroupChildren(go, *rt, scale);
        const UiRect childClip = nodes_[node].scroll ? clip.Intersect(rt->pixelRect_) : clip;
        LayOutChildren(go, rt->rect_, node, childClip, scale, canvas);
        // Known only once the whole subtree is in. The node is reached by index because adding
        // children may have moved the vector's storage.
        nodes_[node].end = static_cast<int>(nodes_.size());
    }
}

// ---------------------------------------------------------------- drawing

const UiDrawData& UiLayer::BuildDrawData() {
    EnsureLayout();
    UiPainter& p = *painter_;
    p.Begin(width(), height(), fonts_.atlas().texture());
    struct Open {
        int node;
        bool animated;
        bool clipped;
        bool dimmed;
    };
    // The nodes whose subtrees are still being drawn, outermost first. Each remembers what it
    // pushed on the painter so that close pops exactly that.
    std::vector<Open> open;
    Selectable* focused = focusVisible_ ? focus_.get() : nullptr;
    // Runs after the node's children are painted. The node's own clip goes first, so PaintOver and
    // the focus ring are not cut off by it; alpha and transform are popped last, in reverse order
    // of pushing, so they still apply to both.
    auto close = [&](const Open& o) {
        Node& n = nodes_[o.node];
        if (o.clipped) p.PopClip();
        PaintContext ctx{p, *this, fonts_, n.rt->pixelRect(), n.rt->canvasScale(), n.rt->rect(), focused && n.selectable == focused};
        for (std::uint32_t k = 0; k < n.widgetCount; ++k)
            if (Widget* w = widgets_[n.widgetBegin + k]; w->enabled()) w->PaintOver(ctx);
        if (ctx.focused) {
            const float s = ctx.scale, gap = focusStyle.gap * s, width = std::max(focusStyle.width * s, 2.0f);
            float radius = focusStyle.cornerRadius;
            if (auto* b = dynamic_cast<Button*>(n.selectable)) radius = b->cornerRadius;
            else if (auto* t = dynamic_cast<Toggle*>(n.selectable)) radius = t->cornerRadius;
            // StrokeRect draws inside its rectangle, so the ring is grown by gap and width. At
            // scale 1 with both at 3, a widget 100 wide gets a ring 112 wide whose inner edge is 3
            // pixels away.
            const UiRect ring{ctx.rect.x - gap - width, ctx.rect.y - gap - width, ctx.rect.w + 2 * (gap + width), ctx.rect.h + 2 * (gap + width)};
            p.StrokeRect(ring, focusStyle.color, radius * s + gap + width, width);
        }
        if (o.dimmed) p.PopAlpha();
        if (o.animated) {
            p.PopAlpha();
            p.PopTransform();
        }
    };
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
        // A node whose end is at or before i has no descendants left, so it is finished before the
        // next node is painted.
        while (!open.empty() && nodes_[open.back().node].end <= i) {
            close(open.back());
            open.pop_back();
        }
        Node& n = nodes_[i];
        const UiRect& r = n.rt->pixelRect();
        const float s = n.rt->canvasScale();
        Open o{i, false, false, false};
        if (n.animation && n.animation->isActiveAndEnabled()) {
            // In pixels, so the widget scales around its own pivot; the children are painted
            // inside the same transform.
            const Vec2 pivot{r.x + r.w * n.rt->pivot.x, r.y + r.h * n.rt->pivot.y};
            p.PushTransform(pivot, n.animation->scale());
            p.PushAlpha(n.animation->alpha());
            o.animated = true;
        }
        // A scroll view that is not interactable does not dim its content. For other widgets the
        // alpha stays pushed until close, which is how children are dimmed too.
        if (n.selectable && !n.selectable->interactable && !n.scroll) {
            p.PushAlpha(disabledAlpha);
            o.dimmed = true;
        }
        PaintContext ctx{p, *this, fonts_, r, s, n.rt->rect(), focused && n.selectable == focused};
        if (n.shadow && n.shadow->enabled()) {
            // The effect's distance is in canvas units, y up (as the effect is authored).
            p.BeginShadow(n.shadow->effectColor, {n.shadow->effectDistance.x * s, -n.shadow->effectDistance.y * s});
            // The same widgets are painted twice, first as shadow and then normally, so the shadow
            // lies behind them. Children are not part of it.
            for (std::uint32_t k = 0; k < n.widgetCount; ++k)
                if (Widget* w = widgets_[n.widgetBegin + k]; w->enabled()) w->Paint(ctx);
            p.EndShadow();
        }
        for (std::uint32_t k = 0; k < n.widgetCount; ++k)
            if (Widget* w = widgets_[n.widgetBegin + k]; w->enabled()) w->Paint(ctx);
        if (n.scroll) {
            // Pushed after the node's own Paint, so the clip holds for its children only.
            p.PushClip(r);
            o.clipped = true;
        }
        open.push_back(o);
    }
    while (!open.empty()) {
        close(open.back());
        open.pop_back();
    }
    p.End(drawData_);
    // The data is reused: the next call overwrites what this reference shows.
    return drawData_;
}

}  // namespace Kestrel::Engine
