// The interface layer: a service of the runtime that lays out every active canvas, takes input
// for its widgets, keeps the focus, builds the geometry to draw and dumps what is shown.
//
// Its place in the frame:
//   BeginFrame (right after the input source polled): queued input is handled, so a click calls
//     its handlers before the game's frame hooks run. A pointer changes at most once per frame
//     each way, as the device input does: a tap shorter than a frame is pressed in one frame and
//     released in the next, and every frame hook sees the held state in between.
//   EndFrame (after the game's frame and after-frame hooks): every canvas is laid out again,
//     so texts, activations and animations of this frame are in the rectangles.
//   BuildDrawData(), called by the drawing pass just before it draws: the geometry of that layout.
// Headless runs keep the whole layout and widget state and never touch GL.
//
// Input comes from explicit calls, by a device source or a script, in drawable pixels with the
// origin at the top left. The mouse is pointer kMousePointer (it alone hovers); each finger is its
// own id, so several presses live at once. A press that lands on an interactable widget is
// captured by it until released; the game's swipe recognition asks PressLandedOnWidget and leaves
// those presses alone.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/runtime/runtime.h"
#include "platform/ui/font_cache.h"
#include "platform/ui/ui_draw_data.h"
#include "platform/ui/ui_types.h"

namespace Kestrel::Engine {

class BackHandler;
class Canvas;
class DropShadow;
class Panel;
class RectTransform;
class ScrollView;
class Selectable;
class Slider;
class UiPainter;
class Widget;
class WidgetAnimation;

// The focus ring: drawn around the focused widget while the keyboard or a pad is in use.
struct FocusStyle {
    Color color{1.0f, 0.80f, 0.22f, 1};  // amber: stands out on the blue focus look and on the sky
    float width = 3;                     // canvas units
    float gap = 3;                       // canvas units outside the widget's rectangle
    float cornerRadius = 16;             // canvas units, for widgets without their own rounding
};

class UiLayer : public RuntimeService {
public:
    static constexpr int kMousePointer = 0;
    // Pixels a press moves before a drag that began on a button becomes a scroll.
    float dragThreshold = 10;
    FocusStyle focusStyle;
    // A widget that is not interactable is drawn, children and label included, at this opacity.
    float disabledAlpha = 0.5f;
    // Typed text goes to the focused input field; with none focused, here (none: dropped).
    std::function<void(const std::string&)> onTextInput;

    // The layer of a runtime, made on first use.
    static UiLayer& Of(Runtime& runtime);
    explicit UiLayer(Runtime& runtime);
    ~UiLayer() override;

    // ---- the screen: drawable pixels, and pixels per window point (above 1 on HiDPI screens)
    void SetScreen(int width, int height, float pixelsPerPoint = 1);
    // Back to following the input's screen size (the default).
    void FollowInputScreen() { explicitScreen_ = false; }
    int width() const;
    int height() const;
    float pixelsPerPoint() const { return pixelsPerPoint_; }

    // ---- input, queued until the next BeginFrame (or ProcessInput)
    void PointerDown(int pointer, Vec2 position);
    void PointerMove(int pointer, Vec2 position);  // the mouse moves without a press as well
    void PointerUp(int pointer, Vec2 position);
    void PointerCancel(int pointer);               // a press that ends without a click
    void Scroll(Vec2 position, float notches);     // the wheel: positive scrolls toward the top
    void Navigate(NavDirection direction);
    void Submit();
    void Back();
    void TextInput(std::string text);
    void EraseText();  // Backspace: the focused input field loses its last letter
    // Handles what is queued now, as BeginFrame does.
    void ProcessInput();
    bool inputPending() const { return !queue_.empty(); }

    // ---- presses, for the game's own pointer handling
    bool IsPointerCaptured(int pointer) const;
    // The present press of this pointer (or its last one, if it is up) began on a widget.
    bool PressLandedOnWidget(int pointer) const;
    std::vector<int> capturedPointers() const;
    // A press at this point (drawable pixels) would land on a widget: an interactable one, a panel
    // that blocks the pointer, or anywhere while a modal panel is shown. A device source asks this
    // to keep such a press from being the game's primary pointer.
    bool HitsWidget(Vec2 position);

    // ---- focus
    Selectable* focus() const;
    void SetFocus(Selectable* selectable);
    // The ring shows: the last input was a key or pad action, not a pointer.
    bool focusVisible() const { return focusVisible_; }
    // Shows or hides the ring until the next input decides again: a page opened by a key shows
    // where the focus waits.
    void ShowFocus(bool visible) { focusVisible_ = visible; }

    // ---- testing surface: the same hit test and pointer path as real input
    // The widget at `path` if it is shown (active in the hierarchy under an active canvas).
    RectTransform* FindWidget(std::string_view path);
    std::optional<UiRect> WidgetRect(std::string_view path);  // drawable pixels
    // Scrolls the widget into view if it is inside a scroll view, as focusing it would. False
    // when it is not shown.
    bool ScrollWidgetIntoView(std::string_view path);
    // What a press at `point` (drawable pixels) lands on instead of the widget at `path`: the
    // path of a widget that takes it first, or of the modal panel that keeps the widget out of
    // reach. Empty when the press reaches the widget, what it holds or what holds it, or lands
    // on nothing.
    std::string PressTakenFrom(std::string_view path, Vec2 point);
    // Scrolls the widget into view if it is inside a scroll view, then queues a press and a
    // release at its centre (with the mouse pointer). False when it is not shown.
    bool ClickWidget(std::string_view path);
    // Queues a drag of a slider's knob to `value`. False when it is not a shown slider.
    bool SlideWidget(std::string_view path, float value);
    // The shown interface as JSON (see the house's testing notes for the form).
    nlohmann::json Dump();

    // ---- layout and drawing
    void UpdateLayout();
    void MarkLayoutDirty() { layoutDirty_ = true; }
    const UiDrawData& BuildDrawData();
    FontCache& fonts() { return fonts_; }
    // Empty, or why no text can be drawn (the font is missing).
    const std::string& fontError() const { return fontError_; }
    std::size_t widgetCount() const { return nodes_.size(); }

    // ---- RuntimeService
    void BeginFrame() override { ProcessInput(); }
    void EndFrame() override { UpdateLayout(); }
    void ObjectDestroyed(GameObject&) override { layoutDirty_ = true; }

    // ---- for Canvas
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

private:
    // One shown widget object, in drawing order (a parent before its children).
    struct Node {
        RectTransform* rt = nullptr;
        Canvas* canvas = nullptr;
        int parent = -1;
        int end = 0;  // one past the last node of its subtree
        std::uint32_t widgetBegin = 0, widgetCount = 0;
        Widget* named = nullptr;          // the widget that names its kind in the dump
        Selectable* selectable = nullptr;
        ScrollView* scroll = nullptr;
        int scrollAncestor = -1;          // the nearest enclosing scroll view's node
        Panel* panel = nullptr;
        BackHandler* back = nullptr;
        WidgetAnimation* animation = nullptr;
        DropShadow* shadow = nullptr;
        UiRect clip;                      // pixels
    };
    struct Pointer {
        bool down = false;
        Vec2 position, pressPosition;
        Ref<Selectable> target;
        bool landed = false;    // the press began on a widget
        bool dragging = false;  // moved past the drag threshold
    };
    struct Event {
        enum class Type { Down, Move, Up, Cancel, Scroll, Navigate, Submit, Back, Text, Erase } type = Type::Move;
        int pointer = 0;
        Vec2 position;
        float amount = 0;
        NavDirection direction = NavDirection::Up;
        std::string text;
    };

    void LayOutCanvas(Canvas& canvas);
    void LayOutChildren(GameObject& parent, const UiRect& parentRect, int parentNode, const UiRect& clip, float scale, Canvas& canvas);
    int AddNode(RectTransform& rt, int parentNode, const UiRect& clip);
    float MeasureHeight(GameObject& object, RectTransform& rt, float width, float scale);
    void PlaceGroupChildren(GameObject& object, RectTransform& rt, float scale);
    void EnsureLayout();

    void Handle(const Event& e);
    void HandleDown(int pointer, Vec2 position);
    void HandleMove(int pointer, Vec2 position);
    void HandleUp(int pointer, Vec2 position, bool cancel);
    void HandleScroll(Vec2 position, float notches);
    void HandleNavigate(NavDirection d);
    void HandleSubmit();
    void HandleBack();
    void CancelLostCaptures();
    void UpdateHover(Vec2 position);

    int HitTest(Vec2 position, bool& blocked) const;
    int NodeOf(const Component* c) const;
    bool InModalScope(int node) const;
    std::vector<int> FocusCandidates() const;
    void MoveFocusTo(int node);
    void ScrollNodeIntoView(int node);
    int FindNode(std::string_view path);

    Runtime& runtime_;
    FontCache fonts_;
    std::string fontError_;
    bool fontsTried_ = false;
    std::unique_ptr<UiPainter> painter_;
    UiDrawData drawData_;

    std::vector<Canvas*> canvases_;
    std::uint64_t nextCanvasOrder_ = 0;
    std::vector<Node> nodes_;
    std::vector<Widget*> widgets_;  // per node, a range of this
    int modalNode_ = -1;            // the topmost shown modal panel's node
    bool layoutDirty_ = true;

    bool explicitScreen_ = false;
    int screenWidth_ = 1280, screenHeight_ = 720;
    float pixelsPerPoint_ = 1;

    std::deque<Event> queue_;
    std::map<int, Pointer> pointers_;
    Ref<Selectable> focus_;
    Ref<Selectable> hovered_;
    bool focusVisible_ = false;
};

}  // namespace Kestrel::Engine
