/*
 * Builds menu widgets in one shared style on top of Engine::Ui. The creating helpers add a widget
 * under the given parent, set its look and return a reference that the caller can adjust further;
 * MenuButton and Label are the base for the more specific buttons and texts. Pages, containers and
 * dialogs each get a BackHandler. Placements and Columns instead lay out a widget that already
 * exists. Offsets count y downward, so a negative y moves a widget up.
 */
#include "content/menu_style.h"

#include "platform/ui/back_handler.h"
#include "platform/ui/widget_animation.h"

namespace Kestrel::Content::MenuStyle {

using Engine::Anchor;
using Engine::Vec2;

namespace {

// Pages fade in and settle from a touch smaller: a change of page reads as one, without a bounce.
constexpr Engine::AnimationClip kPageClip{.duration = 0.18f, .fromScale = 0.97f, .toScale = 1.0f, .fromAlpha = 0.0f,
                                          .toAlpha = 1.0f, .overshoot = 0.0f};
constexpr float kBottomRow = 64;  // canvas units: the height of a page's bottom buttons

}  // namespace

// The landscape placement is also applied at once, so the widget has a valid rectangle before
// AspectPlacement acts. Call it once per widget, since each call adds another component.
void Placements(Engine::Component& widget, Placement landscape, Placement portrait) {
    auto& a = widget.gameObject().AddComponent<Engine::AspectPlacement>();
    a.landscape = landscape;
    a.portrait = portrait;
    widget.gameObject().GetComponent<Engine::RectTransform>()->Place(landscape.anchor, landscape.position, landscape.size);
}

// Places the widget in a share of the parent's width, `from` and `to` being 0 to 1, after `pad` is
// taken off both ends. In a parent 400 wide with pad 20, 0 to 0.5 covers 20 to 200 and 0.5 to 1
// covers 200 to 380. Neighbours touch, so a gap must come from the shares passed in.
void Columns(Engine::Component& widget, float from, float to, float top, float height, float pad) {
    Engine::RectTransform& r = *widget.gameObject().GetComponent<Engine::RectTransform>();
    r.anchorMin = {from, 0};
    r.anchorMax = {to, 0};
    r.pivot = {0, 0};
    // The padding's share of each edge: the row runs from `pad` to the width less `pad`.
    r.anchoredPosition = {pad * (1 - 2 * from), top};
    r.sizeDelta = {-2 * pad * (to - from), height};
}

Engine::Panel& PagePanel(Engine::GameObject& parent, std::string name, Anchor anchor, Vec2 position, Vec2 size) {
    Engine::Panel& p = Engine::Ui::AddPanel(parent, std::move(name), anchor, position, size);
    p.color = kPanel;
    p.cornerRadius = kPanelRadius;
    p.outlineColor = kOutline;
    p.outlineWidth = 1.5f;
    p.blocksPointer = true;
    p.gameObject().AddComponent<Engine::BackHandler>();
    auto& pop = p.gameObject().AddComponent<Engine::WidgetAnimation>();
    pop.clip = kPageClip;
    // Page clips start at alpha 0; on scaled time, a page opened while the game is paused would
    // stay invisible.
    pop.useUnscaledTime = true;
    return p;
}

// An invisible parent for grouping widgets: unlike PagePanel it has no entrance animation and does
// not ask to block the pointer.
Engine::Panel& Container(Engine::GameObject& parent, std::string name, Anchor anchor, Vec2 position, Vec2 size) {
    Engine::Panel& p = Engine::Ui::AddPanel(parent, std::move(name), anchor, position, size);
    p.color = {0, 0, 0, 0};
    p.gameObject().AddComponent<Engine::BackHandler>();
    return p;
}

// Returns the full-size scrim, not the box: hiding the scrim hides the whole dialog, while its
// content belongs under the child named "box". Only the box is animated, so the dimming does not
// shrink away from the screen's edges.
Engine::Panel& DialogPanel(Engine::GameObject& parent, std::string name, Vec2 size) {
    Engine::Panel& scrim = Engine::Ui::AddPanel(parent, std::move(name), Anchor::Stretch, {}, {});
    scrim.color = {0, 0, 0, 0.55f};  // what is behind stays in sight, too dim to compete
    scrim.modal = true;
    scrim.gameObject().AddComponent<Engine::BackHandler>();
    Engine::Panel& box = Engine::Ui::AddPanel(scrim.gameObject(), "box", Anchor::Center, {}, size);
    box.color = {0.06f, 0.07f, 0.10f, 0.97f};
    box.cornerRadius = kPanelRadius;
    box.outlineColor = {1, 1, 1, 0.16f};
    box.outlineWidth = 1.5f;
    auto& pop = box.gameObject().AddComponent<Engine::WidgetAnimation>();
    pop.clip = kPageClip;
    pop.useUnscaledTime = true;
    return scrim;
}

Engine::Button& MenuButton(Engine::GameObject& parent, std::string name, std::string label, Anchor anchor, Vec2 position,
                           Vec2 size, float fontSize) {
    Engine::Button& b = Engine::Ui::AddButton(parent, std::move(name), std::move(label), anchor, position, size);
    b.cornerRadius = kButtonRadius;
    // A button without a label is left as it is, and fontSize then has no effect.
    if (Engine::Text* l = Engine::Ui::LabelOf(b)) l->fontSize = fontSize;
    return b;
}

// Both lines are separate Label children, so MenuButton's font size does not reach them. The label
// spans -34 to 6 about the centre and the caption 6 to 34, so they meet without overlapping and
// need a button at least 68 units high.
Engine::Button& CaptionedButton(Engine::GameObject& parent, std::string name, std::string label, std::string caption,
                                Anchor anchor, Vec2 position, Vec2 size) {
    Engine::Button& b = MenuButton(parent, std::move(name), "", anchor, position, size);
    // Label and caption stacked in the middle of the button, the label a little above centre.
    Engine::Text& l = Label(b.gameObject(), "label", std::move(label), 30, Anchor::StretchHorizontal, {0, -14}, {-24, 40},
                            Engine::HorizontalAlign::Center);
    l.bold = true;
    // A second line would run into the caption below.
    l.wrap = false;
    Engine::Text& c = Label(b.gameObject(), "caption", std::move(caption), 19, Anchor::StretchHorizontal, {0, 20}, {-24, 28},
                            Engine::HorizontalAlign::Center);
    c.color = kDim;
    c.wrap = false;
    return b;
}

Engine::Text& Caption(Engine::GameObject& parent, std::string name, std::string text, Anchor anchor, Vec2 position, Vec2 size) {
    Engine::Text& t = Label(parent, std::move(name), std::move(text), 22, anchor, position, size);
    t.bold = true;
    t.color = kAccent;
    return t;
}

Engine::Text& Label(Engine::GameObject& parent, std::string name, std::string text, float fontSize, Anchor anchor,
                    Vec2 position, Vec2 size, Engine::HorizontalAlign align) {
    Engine::Text& t = Engine::Ui::AddText(parent, std::move(name), std::move(text), fontSize, anchor, position, size);
    t.alignment = align;
    return t;
}

// Raised kPad - 4 from the page's bottom edge and kBottomRow high, so it takes up the lowest kPad
// + 60 units.
Engine::Button& BackButton(Engine::GameObject& page, std::string label) {
    return MenuButton(page, "backButton", std::move(label), Anchor::BottomLeft, {kPad, -kPad + 4}, {220, kBottomRow});
}

Engine::ScrollView& PageScroll(Engine::GameObject& page, std::string name, float bottomRoom) {
    Engine::ScrollView& sv = Engine::Ui::AddScrollView(page, std::move(name), Anchor::Stretch, {0, 0}, {0, 0});
    // Replaces the zero placement above with insets from the page's edges. bottomRoom must cover
    // whatever row stands below, such as BackButton's, or the list would run behind it.
    sv.rectTransform()->Fill({kPad, kPad - 8, kPad, bottomRoom});
    return sv;
}

}  // namespace Kestrel::Content::MenuStyle
