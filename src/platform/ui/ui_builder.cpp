/*
 * Builds widget trees as parent and child objects, with almost every function going through
 * CreateWidget, which creates the object in its parent's scene, parents it and only then places
 * its RectTransform. The widget component comes after that, so it starts on an object that already
 * has a place. Labels and scroll contents are ordinary children made the same way, and LabelOf
 * finds a label again by the child name that AddLabel gives it.
 */
#include "platform/ui/ui_builder.h"

#include "platform/runtime/game_object.h"

namespace Kestrel::Engine::Ui {

namespace {
// Labels sit inside the button with room for its rounded corners.
constexpr float kLabelInset = 12;   // canvas units
constexpr float kLabelSize = 30;    // canvas units: a button label readable at a glance
}  // namespace

GameObject& CreateCanvas(Runtime& runtime, std::string name, Scene* scene) {
    GameObject& go = runtime.CreateObject(std::move(name), scene);
    go.AddComponent<Canvas>();
    return go;
}

GameObject& CreateWidget(GameObject& parent, std::string name, Anchor anchor, Vec2 position, Vec2 size) {
    GameObject& go = parent.runtime().CreateObject(std::move(name), parent.scene());
    go.transform().SetParent(&parent.transform(), false);
    go.AddComponent<RectTransform>().Place(anchor, position, size);
    return go;
}

Panel& AddPanel(GameObject& parent, std::string name, Anchor anchor, Vec2 position, Vec2 size) {
    return CreateWidget(parent, std::move(name), anchor, position, size).AddComponent<Panel>();
}

Text& AddText(GameObject& parent, std::string name, std::string text, float fontSize, Anchor anchor, Vec2 position, Vec2 size) {
    Text& t = CreateWidget(parent, std::move(name), anchor, position, size).AddComponent<Text>();
    t.fontSize = fontSize;
    t.set_text(std::move(text));
    return t;
}

Image& AddImage(GameObject& parent, std::string name, ImageShape shape, Color color, Anchor anchor, Vec2 position, Vec2 size) {
    Image& i = CreateWidget(parent, std::move(name), anchor, position, size).AddComponent<Image>();
    i.shape = shape;
    i.color = color;
    return i;
}

// The child's name must stay "label", because LabelOf searches for exactly that. The label fills
// its owner less the inset, so it follows the owner's size.
static Text& AddLabel(GameObject& owner, std::string label, HorizontalAlign align, UiPadding inset) {
    GameObject& go = CreateWidget(owner, "label");
    go.GetComponent<RectTransform>()->Fill(inset);
    Text& t = go.AddComponent<Text>();
    t.set_text(std::move(label));
    t.fontSize = kLabelSize;
    t.bold = true;
    t.alignment = align;
    t.wrap = false;
    return t;
}

Button& AddButton(GameObject& parent, std::string name, std::string label, Anchor anchor, Vec2 position, Vec2 size) {
    GameObject& go = CreateWidget(parent, std::move(name), anchor, position, size);
    Button& b = go.AddComponent<Button>();
    // An empty label makes no child at all, so LabelOf returns null for such a button.
    if (!label.empty()) AddLabel(go, std::move(label), HorizontalAlign::Center, UiPadding::All(kLabelInset));
    return b;
}

Toggle& AddToggle(GameObject& parent, std::string name, std::string label, Anchor anchor, Vec2 position, Vec2 size) {
    GameObject& go = CreateWidget(parent, std::move(name), anchor, position, size);
    Toggle& t = go.AddComponent<Toggle>();
    // The switch takes the right end: about twice the row's height plus its inset.
    const float switchRoom = std::min(t.switchHeight, size.y * 0.7f) * 1.8f + t.switchInset * 2;
    // For a row 60 high the switch needs min(34, 42) * 1.8 + 36 = 97.2 units. This is worked out
    // once, from the size passed in and the default switch measures, so changing switchHeight or
    // switchInset later leaves the label's inset as it was. Unlike a button, a toggle gets its
    // label child even when the text is empty.
    Text& l = AddLabel(go, std::move(label), HorizontalAlign::Left, {kLabelInset * 2, switchRoom, 0, 0});
    l.bold = false;
    return t;
}

Slider& AddSlider(GameObject& parent, std::string name, Anchor anchor, Vec2 position, Vec2 size) {
    return CreateWidget(parent, std::move(name), anchor, position, size).AddComponent<Slider>();
}

InputField& AddInputField(GameObject& parent, std::string name, std::string placeholder, Anchor anchor, Vec2 position, Vec2 size) {
    InputField& f = CreateWidget(parent, std::move(name), anchor, position, size).AddComponent<InputField>();
    f.placeholder = std::move(placeholder);
    return f;
}

ScrollView& AddScrollView(GameObject& parent, std::string name, Anchor anchor, Vec2 position, Vec2 size) {
    GameObject& go = CreateWidget(parent, std::move(name), anchor, position, size);
    ScrollView& sv = go.AddComponent<ScrollView>();
    GameObject& content = CreateWidget(go, "content", Anchor::StretchTop, {0, 0}, {-24, 0});  // room for the bar
    // Pivot and position are set after CreateWidget has placed the object, so these values are the
    // ones that stand.
    content.GetComponent<RectTransform>()->pivot = {0, 0};
    content.GetComponent<RectTransform>()->anchoredPosition = {0, 0};
    LayoutGroup& g = content.AddComponent<LayoutGroup>();
    g.fitContent = true;
    g.spacing = 8;
    // The view learns its content through this pointer. Callers add their rows under sv.content,
    // where the layout group stacks them 8 units apart, and not under the view itself.
    sv.content = content.GetComponent<RectTransform>();
    return sv;
}

// Gives null both when there is no such child and when that child has no Text, so callers must
// check the result.
Text* LabelOf(Component& widget) {
    if (Transform* t = widget.transform().Find("label")) return t->gameObject().GetComponent<Text>();
    return nullptr;
}

}  // namespace Kestrel::Engine::Ui
