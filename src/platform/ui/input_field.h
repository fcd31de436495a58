// A one-line text field (a player's name): while it has the focus, typed text (UiLayer::TextInput)
// goes into it and UiLayer::EraseText takes the last letter off; submit (Enter, pad A) reports
// the text. A click gives it the focus. It shows a dimmed placeholder while empty and a blinking
// caret while focused. The dump lists it as a text widget whose text is what was typed.
#pragma once

#include <string>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace Kestrel::Engine {

class InputField : public Selectable {
public:
    UiEvent<const std::string&> onValueChanged;  // every change of the text, also by code
    UiEvent<const std::string&> onSubmit;

    std::string placeholder;
    int maxLength = 24;          // code points: a name, not an essay
    float fontSize = 30;         // canvas units
    Color textColor{1, 1, 1, 1};
    Color placeholderColor{1, 1, 1, 0.45f};
    Color backgroundColor{0.05f, 0.06f, 0.08f, 0.9f};
    Color focusedColor{0.09f, 0.16f, 0.28f, 0.95f};
    Color outlineColor{1, 1, 1, 0.25f};
    float cornerRadius = 10;     // canvas units
    float padding = 16;          // canvas units before the text

    const std::string& text() const { return text_; }
    void set_text(std::string text);
    // Appends UTF-8 text up to maxLength; control characters are dropped.
    void Append(std::string_view utf8);
    void EraseLast();

    WidgetKind kind() const override { return WidgetKind::Text; }
    void Paint(PaintContext& ctx) override;
    void OnSubmit() override { onSubmit.Invoke(text_); }
    bool yieldsDragToScroll() const override { return true; }

private:
    std::string text_;
};

}  // namespace Kestrel::Engine
