// The layer's input: the event queue, pointer capture, hover, focus and navigation, the back
// action, and the testing surface (find, click, slide, dump) that goes through the same paths.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/runtime/scene.h"
#include "platform/ui/back_handler.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input_field.h"
#include "platform/ui/panel.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_layer.h"

namespace Kestrel::Engine {

// ---------------------------------------------------------------- queue

void UiLayer::PointerDown(int pointer, Vec2 p) { queue_.push_back({Event::Type::Down, pointer, p}); }
// Like the other input calls here, this only appends to the queue. No widget hears of it until
// ProcessInput runs, and events are handled in the order they were queued.
void UiLayer::PointerMove(int pointer, Vec2 p) { queue_.push_back({Event::Type::Move, pointer, p}); }
void UiLayer::PointerUp(int pointer, Vec2 p) { queue_.push_back({Event::Type::Up, pointer, p}); }
void UiLayer::PointerCancel(int pointer) { queue_.push_back({Event::Type::Cancel, pointer}); }
void UiLayer::Scroll(Vec2 p, float notches) { queue_.push_back({Event::Type::Scroll, 0, p, notches}); }
void UiLayer::Navigate(NavDirection d) {
    Event e{Event::Type::Navigate};
    e.direction = d;
    queue_.push_back(e);
}
void UiLayer::Submit() { queue_.push_back({Event::Type::Submit}); }
void UiLayer::Back() { queue_.push_back({Event::Type::Back}); }
void UiLayer::TextInput(std::string text) {
    Event e{Event::Type::Text};
    e.text = std::move(text);
    queue_.push_back(e);
}

void UiLayer::EraseText() { queue_.push_back({Event::Type::Erase}); }

// Drains the queue in order, bringing the layout up to date around each event. Events it stops at
// stay queued for the next call.
void UiLayer::ProcessInput() {
    EnsureLayout();
    // Needs the layout just made, since a capture counts as lost when its widget no longer has a
    // node.
    CancelLostCaptures();
    // One press and one release per pointer per frame: a second edge waits for the next frame.
    std::set<int> pressed, released;
    while (!queue_.empty()) {
        const Event& e = queue_.front();
        const bool down = e.type == Event::Type::Down;
        const bool up = e.type == Event::Type::Up || e.type == Event::Type::Cancel;
        // A press followed by a release of the same pointer also stops here, because the pointer
        // is already in pressed. Down, Move, Up therefore takes two calls: the first handles Down
        // and Move, the second Up. Stopping the whole loop, and not skipping one event, keeps the
        // order across pointers too.
        if ((down || up) && (pressed.contains(e.pointer) || released.contains(e.pointer))) break;
        if (down) pressed.insert(e.pointer);
        if (up) released.insert(e.pointer);
        // The event is moved out and popped before it is handled, so handlers can queue more input
        // without disturbing it. The reference e must not be used from here on.
        const Event event = std::move(queue_.front());
        queue_.pop_front();
        EnsureLayout();
        try {
            // An exception from a handler is reported and costs only this event; the loop goes on
            // with the next.
            Handle(event);
        } catch (const std::exception& ex) {
            runtime_.ReportError(std::string("interface handler: ") + ex.what());
        }
        layoutDirty_ = true;  // handlers may show, hide or change anything
    }
    EnsureLayout();
}

void UiLayer::Handle(const Event& e) {
    switch (e.type) {
        case Event::Type::Down: HandleDown(e.pointer, e.position); break;
        case Event::Type::Move: HandleMove(e.pointer, e.position); break;
        case Event::Type::Up: HandleUp(e.pointer, e.position, false); break;
        // A cancel has no position, and HandleUp ignores the one it is given when its last
        // argument is true.
        case Event::Type::Cancel: HandleUp(e.pointer, {}, true); break;
        case Event::Type::Scroll: HandleScroll(e.position, e.amount); break;
        case Event::Type::Navigate: HandleNavigate(e.direction); break;
        case Event::Type::Submit: HandleSubmit(); break;
        case Event::Type::Back: HandleBack(); break;
        case Event::Type::Text:
            // Typed text goes to the focused input field if it can be used. With another widget
            // focused, no focus or a disabled field, it goes to onTextInput if that is bound.
            if (auto* field = dynamic_cast<InputField*>(focus_.get()); field && field->IsInteractable()) field->Append(e.text);
            else if (onTextInput) onTextInput(e.text);
            break;
        case Event::Type::Erase:
            // Erasing has no such fallback: without a usable focused field the event is dropped.
            if (auto* field = dynamic_cast<InputField*>(focus_.get()); field && field->IsInteractable()) field->EraseLast();
            break;
    }
}

// ---------------------------------------------------------------- pointers

int UiLayer::NodeOf(const Component* c) const {
    // Null gives -1, so callers can pass a focus that may be empty. The search compares game
    // objects, so any component on a widget's object finds its node. The index holds only for the
    // current layout.
    if (!c) return -1;
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
        if (&nodes_[i].rt->gameObject() == &c->gameObject()) return i;
    return -1;
}

bool UiLayer::InModalScope(int node) const {
    // A subtree is a contiguous run of nodes that ends before its end index. With a modal node 5
    // whose end is 9, nodes 5 to 8 are in scope; with no modal node, all are.
    return modalNode_ < 0 || (node >= modalNode_ && node < nodes_[modalNode_].end);
}

// Walks the nodes backwards, as later ones are drawn on top, and returns the first usable widget
// under the point. A result of -1 has two meanings, told apart by blocked: the interface swallowed
// the press, or nothing was there.
int UiLayer::HitTest(Vec2 p, bool& blocked) const {
    blocked = false;
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        if (!InModalScope(i)) continue;
        const Node& n = nodes_[i];
        // The clip rectangle counts too, so the part of a widget scrolled out of its view can't be
        // pressed.
        if (!n.rt->pixelRect().Contains(p) || !n.rt->clipRect().Contains(p)) continue;
        // A disabled widget does not end the search. Unless its own node has a blocking panel,
        // what lies beneath it can still be hit.
        if (n.selectable && n.selectable->IsInteractable()) return i;
        if (n.panel && n.panel->isActiveAndEnabled() && (n.panel->blocksPointer || n.panel->modal)) {
            blocked = true;
            return -1;
        }
    }
    blocked = modalNode_ >= 0;  // outside a modal panel a press lands on nothing
    return -1;
}

void UiLayer::UpdateHover(Vec2 p) {
    bool blocked = false;
    const int hit = HitTest(p, blocked);
    Selectable* now = hit >= 0 ? nodes_[hit].selectable : nullptr;
    // Returning early when nothing changed keeps the flag on the widget and the layer's hovered_
    // in step: at a change the old widget's flag is cleared before the new one's is set.
    if (hovered_.get() == now) return;
    if (Selectable* old = hovered_.get()) old->hovered_ = false;
    hovered_ = now;
    if (now) now->hovered_ = true;
}

void UiLayer::HandleDown(int pointer, Vec2 p) {
    // A second press without a release in between first cancels the old one, so the widget that
    // held the pointer is not left pressed.
    if (auto it = pointers_.find(pointer); it != pointers_.end() && it->second.down) HandleUp(pointer, p, true);
    Pointer& ptr = pointers_[pointer];
    ptr = Pointer{};
    ptr.down = true;
    ptr.position = ptr.pressPosition = p;
    if (pointer == kMousePointer) UpdateHover(p);
    bool blocked = false;
    const int hit = HitTest(p, blocked);
    // A press on a blocking panel has no target but still counts as landed, which lets
    // PressLandedOnWidget tell it from a press on the game behind.
    ptr.landed = hit >= 0 || blocked;
    if (hit < 0) return;
    Selectable* s = nodes_[hit].selectable;
    ptr.target = s;
    focusVisible_ = false;
    // Pressing a scroll view leaves the focus where it was, so scrolling with a pointer does not
    // take it from an input field, for instance.
    if (!dynamic_cast<ScrollView*>(s)) focus_ = s;
    // Called last, once capture and focus are stored, so a handler that asks the layer sees this
    // press already in place.
    s->OnPointerPress({pointer, p, p});
}

void UiLayer::HandleMove(int pointer, Vec2 p) {
    if (pointer == kMousePointer) UpdateHover(p);
    auto it = pointers_.find(pointer);
    // Without a press a move can only change the hover.
    if (it == pointers_.end() || !it->second.down) return;
    Pointer& ptr = it->second;
    ptr.position = p;
    Selectable* s = ptr.target.get();
    if (!s) return;
    const float dx = p.x - ptr.pressPosition.x, dy = p.y - ptr.pressPosition.y;
    // The distance is measured from the press point, not the last move, so slow movement adds up
    // to a drag. Once set, dragging lasts until the next press, and the hand-over below is tried
    // just once.
    if (!ptr.dragging && std::sqrt(dx * dx + dy * dy) >= dragThreshold) {
        ptr.dragging = true;
        // A drag that begins on a button inside a scroll view scrolls instead.
        const int node = NodeOf(s);
        const int sa = node >= 0 ? nodes_[node].scrollAncestor : -1;
        // The drag goes to the view only if the widget yields it, is no scroll view itself, and
        // the view is usable and has something to scroll. Otherwise the widget keeps the pointer.
        if (sa >= 0 && s->yieldsDragToScroll() && !nodes_[node].scroll && nodes_[sa].scroll->IsInteractable() && nodes_[sa].scroll->maxScroll() > 0) {
            // The widget is cancelled, not released, so letting go after scrolling does not click
            // it.
            s->OnPointerCancel(pointer);
            ScrollView* sv = nodes_[sa].scroll;
            ptr.target = sv;
            // The view is given the original press point, so the distance moved before the
            // threshold is not lost to it.
            sv->OnPointerPress({pointer, ptr.pressPosition, ptr.pressPosition});
            s = sv;
        }
    }
    // Sent for moves below the threshold as well, so a widget that follows the pointer reacts from
    // the first pixel.
    s->OnPointerDrag({pointer, p, ptr.pressPosition});
}

void UiLayer::HandleUp(int pointer, Vec2 p, bool cancel) {
    auto it = pointers_.find(pointer);
    if (it == pointers_.end() || !it->second.down) return;
    Pointer& ptr = it->second;
    ptr.down = false;
    if (!cancel) ptr.position = p;
    Selectable* s = ptr.target.get();
    // The capture ends before the widget is told, so IsPointerCaptured is already false inside its
    // release handler. The landed flag is left alone.
    ptr.target = nullptr;
    if (!s) return;
    if (cancel) {
        s->OnPointerCancel(pointer);
        return;
    }
    const int node = NodeOf(s);
    bool blocked = false;
    // The release is inside only if a fresh hit test finds the same node, so a widget that is now
    // covered, clipped or disabled gets false even with the pointer over its rectangle.
    const bool inside = node >= 0 && HitTest(p, blocked) == node;
    s->OnPointerRelease({pointer, p, ptr.pressPosition}, inside);
}

// Lets go of widgets that were disabled or left the layout while pressed or hovered. ProcessInput
// runs it before any event, so a queued release can't reach such a widget.
void UiLayer::CancelLostCaptures() {
    for (auto& [id, ptr] : pointers_) {
        Selectable* s = ptr.target.get();
        if (!ptr.down || !ptr.target) {
            if (ptr.target && !s) ptr.target = nullptr;
            continue;
        }
        if (s->IsInteractable() && NodeOf(s) >= 0) continue;
        ptr.target = nullptr;  // the press stays landed: the rest of it is no swipe either
        try {
            s->OnPointerCancel(id);
        } catch (const std::exception& ex) {
            runtime_.ReportError(std::string("interface handler: ") + ex.what());
        }
    }
    // The hover needs the same check because it is otherwise updated by mouse presses and moves: a
    // mouse at rest would leave a vanished widget marked.
    if (Selectable* h = hovered_.get(); h && (!h->IsInteractable() || NodeOf(h) < 0)) {
        h->hovered_ = false;
        hovered_ = nullptr;
    }
}

// Gives the wheel to the topmost usable scroll view under the point. It looks at views directly
// and not through HitTest, so a button lying over the view does not stop the wheel.
void UiLayer::HandleScroll(Vec2 p, float notches) {
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i) {
        const Node& n = nodes_[i];
        if (!n.scroll || !InModalScope(i) || !n.scroll->IsInteractable()) continue;
        if (!n.rt->pixelRect().Contains(p) || !n.rt->clipRect().Contains(p)) continue;
        if (n.scroll->maxScroll() <= 0) continue;  // an outer view may still scroll
        // Positive notches lower the scroll position: 2 notches with a wheelStep of 40 scroll by
        // -80.
        n.scroll->ScrollBy(-notches * n.scroll->wheelStep);
        return;
    }
}

bool UiLayer::IsPointerCaptured(int pointer) const {
    auto it = pointers_.find(pointer);
    // True only while a widget holds the press; a press that a panel merely blocked is not
    // captured.
    return it != pointers_.end() && it->second.down && it->second.target;
}

bool UiLayer::PressLandedOnWidget(int pointer) const {
    auto it = pointers_.find(pointer);
    // Stays true after the release, until the pointer's next press resets it, so it can still be
    // asked when a gesture ends.
    return it != pointers_.end() && it->second.landed;
}

bool UiLayer::HitsWidget(Vec2 p) {
    // May be called outside ProcessInput, so it can't assume that the layout is current.
    EnsureLayout();
    bool blocked = false;
    return HitTest(p, blocked) >= 0 || blocked;
}

std::vector<int> UiLayer::capturedPointers() const {
    std::vector<int> out;
    for (const auto& [id, ptr] : pointers_)
        if (ptr.down && ptr.target) out.push_back(id);
    return out;
}

// ---------------------------------------------------------------- focus

Selectable* UiLayer::focus() const { return focus_.get(); }

void UiLayer::SetFocus(Selectable* s) {
    // Null clears the focus. A widget without a node still becomes the focus, but nothing scrolls,
    // as NodeOf gives -1.
    focus_ = s;
    if (s) {
        EnsureLayout();
        ScrollNodeIntoView(NodeOf(s));
    }
}

// Lists the nodes that keyboard or gamepad navigation may reach, in drawing order. A modal panel
// narrows the list to its own subtree, which keeps the focus from moving behind it.
std::vector<int> UiLayer::FocusCandidates() const {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i) {
        const Node& n = nodes_[i];
        if (!n.selectable || !InModalScope(i) || !n.selectable->CanFocus() || n.rt->pixelRect().empty()) continue;
        // Clipped away by a scroll view is fine: focusing scrolls it into view.
        if (n.scrollAncestor < 0 && n.rt->pixelRect().Intersect(n.rt->clipRect()).empty()) continue;
        out.push_back(i);
    }
    return out;
}

void UiLayer::ScrollNodeIntoView(int node) {
    if (node < 0) return;
    bool moved = false;
    // Works outwards from the nearest scroll view, so with nested views each one brings the widget
    // into its own range.
    for (int sa = nodes_[node].scrollAncestor; sa >= 0; sa = nodes_[sa].scrollAncestor) {
        const UiRect& view = nodes_[sa].rt->rect();
        const UiRect& r = nodes_[node].rt->rect();
        const float before = nodes_[sa].scroll->scrollPosition();
        // The vertical position is passed relative to the view's top: a widget at y 500 in a view
        // at y 200 becomes 300.
        nodes_[sa].scroll->ScrollIntoView({r.x, r.y - view.y, r.w, r.h});
        moved |= nodes_[sa].scroll->scrollPosition() != before;
    }
    // The layout is redone at once, so positions read after this call include the scrolling.
    if (moved) UpdateLayout();
}

// Where the focus goes when it is nowhere: the first widget of the topmost canvas that has one.
static int FirstOfTopCanvas(const std::vector<int>& candidates, const std::function<const Canvas*(int)>& canvasOf) {
    int first = candidates.front();
    // With candidates on canvases A, A, B, B this picks the third: the choice moves only when the
    // canvas changes, so it ends on the first candidate of the last canvas.
    for (int c : candidates)
        if (canvasOf(c) != canvasOf(first)) first = c;  // candidates are in drawing order
    return first;
}

void UiLayer::MoveFocusTo(int node) {
    if (node < 0) return;
    focus_ = nodes_[node].selectable;
    ScrollNodeIntoView(node);
}

// Tries in turn the focused widget's own use of the direction, its explicit link, and the nearest
// neighbour by position.
void UiLayer::HandleNavigate(NavDirection d) {
    focusVisible_ = true;
    const std::vector<int> candidates = FocusCandidates();
    if (candidates.empty()) return;
    Selectable* f = focus_.get();
    const int from = NodeOf(f);
    // A focus that is gone, disabled or outside the modal panel can't be moved from, so this press
    // only puts the focus on a starting widget.
    if (!f || from < 0 || std::find(candidates.begin(), candidates.end(), from) == candidates.end()) {
        MoveFocusTo(FirstOfTopCanvas(candidates, [this](int n) { return nodes_[n].canvas; }));
        return;
    }
    // A widget that returns true has used the direction itself, and the focus stays.
    if (f->OnNavigate(d)) return;
    const Ref<Selectable>* explicitNext = d == NavDirection::Up ? &f->navUp : d == NavDirection::Down ? &f->navDown
                                        : d == NavDirection::Left ? &f->navLeft : &f->navRight;
    if (Selectable* next = explicitNext->get()) {
        const int n = NodeOf(next);
        // A link to a widget that can't take the focus now is passed over, and the search by
        // position decides instead.
        if (std::find(candidates.begin(), candidates.end(), n) != candidates.end()) {
            MoveFocusTo(n);
            return;
        }
    }
    // The nearest candidate in that direction: distance along it plus three times the gap
    // across it (0 where the two overlap across), so a straight neighbour beats a closer diagonal.
    const UiRect a = nodes_[from].rt->rect();
    const Vec2 ac = a.center();
    const bool vertical = d == NavDirection::Up || d == NavDirection::Down;
    const float sign = (d == NavDirection::Down || d == NavDirection::Right) ? 1.0f : -1.0f;
    int best = -1;
    float bestScore = std::numeric_limits<float>::max();
    for (int c : candidates) {
        // Neighbours are sought on the same canvas only; an explicit link can lead to another one.
        if (c == from || nodes_[c].canvas != nodes_[from].canvas) continue;
        const UiRect b = nodes_[c].rt->rect();
        const Vec2 bc = b.center();
        const float along = (vertical ? bc.y - ac.y : bc.x - ac.x) * sign;
        // Widgets behind, or level to within one unit, are no neighbours in this direction.
        if (along <= 1) continue;
        const float across = vertical ? std::max({b.x - a.right(), a.x - b.right(), 0.0f}) : std::max({b.y - a.bottom(), a.y - b.bottom(), 0.0f});
        // A widget 100 below that overlaps across scores 100. One 60 below with a gap of 20 scores
        // 60 + 3 * 20 = 120 and loses.
        const float score = along + 3 * across;
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    // With nothing further in that direction the focus stays put; it does not wrap round.
    if (best >= 0) MoveFocusTo(best);
}

void UiLayer::HandleSubmit() {
    focusVisible_ = true;
    Selectable* f = focus_.get();
    const std::vector<int> candidates = FocusCandidates();
    // The focus is checked against the candidates again, since its widget may have been disabled
    // or covered by a modal panel since it was set.
    if (!f || std::find(candidates.begin(), candidates.end(), NodeOf(f)) == candidates.end()) {
        // The first press shows where the focus is.
        if (!candidates.empty()) MoveFocusTo(FirstOfTopCanvas(candidates, [this](int n) { return nodes_[n].canvas; }));
        return;
    }
    f->OnSubmit();
}

void UiLayer::HandleBack() {
    // The innermost handler around the focus, then the last shown one, then the top canvas.
    for (int n = NodeOf(focus_.get()); n >= 0; n = nodes_[n].parent)
        if (nodes_[n].back && nodes_[n].back->isActiveAndEnabled() && nodes_[n].back->onBack && InModalScope(n)) {
            // One handler at most runs for each back action, so nested screens close one at a
            // time.
            nodes_[n].back->onBack();
            return;
        }
    // Reached when no handler encloses the focus. Going backwards finds the one drawn last.
    for (int i = static_cast<int>(nodes_.size()) - 1; i >= 0; --i)
        if (nodes_[i].back && nodes_[i].back->isActiveAndEnabled() && nodes_[i].back->onBack && InModalScope(i)) {
            nodes_[i].back->onBack();
            return;
        }
    for (auto it = canvases_.rbegin(); it != canvases_.rend(); ++it)
        if ((*it)->isActiveAndEnabled() && (*it)->onBack) {
            (*it)->onBack();
            return;
        }
}

// ---------------------------------------------------------------- testing surface

int UiLayer::FindNode(std::string_view path) {
    // If several widgets share a path, the first in drawing order is found.
    EnsureLayout();
    for (int i = 0; i < static_cast<int>(nodes_.size()); ++i)
        if (nodes_[i].rt->Path() == path) return i;
    return -1;
}

RectTransform* UiLayer::FindWidget(std::string_view path) {
    const int n = FindNode(path);
    return n >= 0 ? nodes_[n].rt : nullptr;
}

std::optional<UiRect> UiLayer::WidgetRect(std::string_view path) {
    const int n = FindNode(path);
    if (n < 0) return std::nullopt;
    return nodes_[n].rt->pixelRect();
}

bool UiLayer::ScrollWidgetIntoView(std::string_view path) {
    const int n = FindNode(path);
    if (n < 0) return false;
    ScrollNodeIntoView(n);
    return true;
}

// Names the widget that would take a press at the point instead of the one at path. An empty
// string means that no other widget was found to take it, or that the path is unknown.
std::string UiLayer::PressTakenFrom(std::string_view path, Vec2 point) {
    const int n = FindNode(path);
    if (n < 0) return {};
    bool blocked = false;
    const int hit = HitTest(point, blocked);
    // Inside it, or a widget holding it (a text in a scroll view is pressed through its view).
    const auto holds = [&](int outer, int inner) { return inner >= outer && inner < nodes_[outer].end; };
    // The subtree ranges decide this: with n = 4 and end 8, a hit on node 6 is inside it and
    // returns an empty string.
    if (hit >= 0) return holds(n, hit) || holds(hit, n) ? std::string() : nodes_[hit].rt->Path();
    if (!InModalScope(n)) return nodes_[modalNode_].rt->Path();
    return {};
}

bool UiLayer::ClickWidget(std::string_view path) {
    int n = FindNode(path);
    if (n < 0) return false;
    ScrollNodeIntoView(n);
    // Scrolling may have rebuilt the layout, so the node is looked up again before its rectangle
    // is read.
    n = FindNode(path);
    const UiRect visible = nodes_[n].rt->pixelRect().Intersect(nodes_[n].rt->clipRect());
    // Aims at the middle of the visible part. A button from y 80 to 120 clipped at 100 is clicked
    // at y 90, where the hit test accepts it.
    const Vec2 c = visible.empty() ? nodes_[n].rt->pixelRect().center() : visible.center();
    PointerDown(kMousePointer, c);
    PointerUp(kMousePointer, c);
    // True means that the click was queued, not that it arrived. ProcessInput takes the press and
    // the release in separate calls, and another widget may be in the way.
    return true;
}

bool UiLayer::SlideWidget(std::string_view path, float value) {
    int n = FindNode(path);
    // The cast also covers a node without a selectable, as casting null gives null.
    if (n < 0 || !dynamic_cast<Slider*>(nodes_[n].selectable)) return false;
    ScrollNodeIntoView(n);
    n = FindNode(path);
    auto* s = static_cast<Slider*>(nodes_[n].selectable);
    const UiRect r = nodes_[n].rt->pixelRect();
    float l = 0, rr = 0;
    s->Travel(r, nodes_[n].rt->canvasScale(), l, rr);
    const float span = s->maxValue - s->minValue;
    // A slider whose limits are equal has no span to divide by, so it aims at the start. Values
    // outside the limits are clamped to the ends.
    const float t = span != 0 ? Clamp01((value - s->minValue) / span) : 0.0f;
    const float y = r.y + r.h * 0.5f;
    // With travel from 100 to 300 and limits 0 to 10, the value 7 gives t = 0.7 and x = 240. The
    // press starts at the current value's position, so pressing alone does not ask for a new one.
    const Vec2 from{l + (rr - l) * s->normalizedValue(), y}, to{l + (rr - l) * t, y};
    PointerDown(kMousePointer, from);
    PointerMove(kMousePointer, to);
    PointerUp(kMousePointer, to);
    return true;
}

// Describes the laid-out widgets in drawing order, along with the scene, size, time scale and
// focus. Each entry has the same keys whatever its kind, so a reader need not test for them.
nlohmann::json UiLayer::Dump() {
    EnsureLayout();
    using nlohmann::json;
    auto round2 = [](float v) { return std::round(v * 100.0f) / 100.0f; };
    json widgets = json::array();
    for (const Node& n : nodes_) {
        json w;
        w["path"] = n.rt->Path();
        // A node with no named widget is reported as a panel.
        const WidgetKind kind = n.named ? n.named->kind() : WidgetKind::Panel;
        w["kind"] = WidgetKindName(kind);
        const Text* text = n.named ? dynamic_cast<const Text*>(n.named) : nullptr;
        if (!text && (kind == WidgetKind::Button || kind == WidgetKind::Toggle)) {
            // A button's text is its label's.
            if (auto* label = n.rt->gameObject().GetComponentInChildren<Text>()) w["text"] = label->plainText();
        }
        if (text) {
            w["text"] = text->plainText();
            w["rich"] = text->text();
        } else if (auto* field = dynamic_cast<const InputField*>(n.named)) {
            w["text"] = field->text();
            w["rich"] = field->text();
        }
        // Widgets without text get an empty string, while those without a value get null.
        if (!w.contains("text")) w["text"] = "";
        const UiRect& r = n.rt->pixelRect();
        w["rect"] = {round2(r.x), round2(r.y), round2(r.w), round2(r.h)};
        if (auto* t = dynamic_cast<Toggle*>(n.selectable)) w["value"] = t->isOn();
        else if (auto* s = dynamic_cast<Slider*>(n.selectable)) w["value"] = s->value();
        else if (n.scroll) w["value"] = round2(n.scroll->normalizedPosition());
        else w["value"] = nullptr;
        // Behind a modal panel nothing can be used, whatever its own state.
        const int index = static_cast<int>(&n - nodes_.data());
        w["interactable"] = n.selectable && n.selectable->IsInteractable() && InModalScope(index);
        widgets.push_back(std::move(w));
    }
    json out;
    Scene* scene = runtime_.activeScene();
    out["scene"] = scene ? scene->name() : "";
    out["width"] = width();
    out["height"] = height();
    out["timeScale"] = runtime_.time().timeScale;
    // The focus is null in the output both when nothing has it and when its widget is not in the
    // layout.
    const int f = NodeOf(focus_.get());
    out["focus"] = f >= 0 ? json(nodes_[f].rt->Path()) : json(nullptr);
    out["widgets"] = std::move(widgets);
    return out;
}

}  // namespace Kestrel::Engine
