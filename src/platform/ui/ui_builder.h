// Short ways to build widget trees in code (scenes and tests): each makes a child object with a
// RectTransform placed by an anchor preset, and its widget.
//
//     GameObject& canvas = Ui::CreateCanvas(runtime, "HUD");
//     Text& speed = Ui::AddText(canvas, "speed", "0 km/h", 64, Anchor::BottomRight, {-40, -40}, {360, 80});
//     Button& pause = Ui::AddButton(canvas, "pauseButton", "II", Anchor::BottomLeft, {40, -40}, {110, 110});
//     pause.onClick.AddListener([&] { hud.OnPauseButtonClicked(); });
//
// A button's or toggle's label is a Text on a child named "label".
#pragma once

#include <string>

#include "platform/runtime/runtime.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/panel.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace Kestrel::Engine::Ui {

// A root object with a Canvas, in `scene` (the active scene by default).
GameObject& CreateCanvas(Runtime& runtime, std::string name, Scene* scene = nullptr);
// A child object of `parent` with a RectTransform placed by a preset (see RectTransform::Place).
GameObject& CreateWidget(GameObject& parent, std::string name, Anchor anchor = Anchor::Center, Vec2 position = {}, Vec2 size = {100, 100});

Panel& AddPanel(GameObject& parent, std::string name, Anchor anchor, Vec2 position, Vec2 size);
Text& AddText(GameObject& parent, std::string name, std::string text, float fontSize, Anchor anchor, Vec2 position, Vec2 size);
Image& AddImage(GameObject& parent, std::string name, ImageShape shape, Color color, Anchor anchor, Vec2 position, Vec2 size);
Button& AddButton(GameObject& parent, std::string name, std::string label, Anchor anchor, Vec2 position, Vec2 size);
Toggle& AddToggle(GameObject& parent, std::string name, std::string label, Anchor anchor, Vec2 position, Vec2 size);
Slider& AddSlider(GameObject& parent, std::string name, Anchor anchor, Vec2 position, Vec2 size);
InputField& AddInputField(GameObject& parent, std::string name, std::string placeholder, Anchor anchor, Vec2 position, Vec2 size);
// A scroll view with a child "content" that fills its width and is a vertical layout group
// fitting its children's height.
ScrollView& AddScrollView(GameObject& parent, std::string name, Anchor anchor, Vec2 position, Vec2 size);

// The label Text of a button or a toggle (its child "label"), or null.
Text* LabelOf(Component& widget);

}  // namespace Kestrel::Engine::Ui
