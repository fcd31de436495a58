// Rich text: `<b>`, `<size=N>`, `<color=#RRGGBB>` and `<color=#RRGGBBAA>`, closed by `</b>`,
// `</size>` and `</color>`, nested in any order. A tag is markup only when it is known and has
// its partner; an unknown or unmatched tag stays in the text as it was written, so that nothing
// the author typed disappears.
//
// Pairing: opening tags go on a stack; a closing tag takes the nearest open tag of its kind
// (so `<b><color=#F00>x</b>y</color>` still closes both). Whatever is left open at the end, and
// any closing tag with nothing to close, is plain text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/math.h"

namespace Kestrel::Engine {

// A stretch of text in one style.
struct RichRun {
    std::string text;     // UTF-8
    bool bold = false;
    float size = 0;       // canvas units; 0: the widget's own size
    bool hasColor = false;
    Color color;          // when hasColor; otherwise the widget's colour
    bool SameStyle(const RichRun& o) const {
        return bold == o.bold && size == o.size && hasColor == o.hasColor && (!hasColor || color == o.color);
    }
};

// Splits text into runs. With `markup` false the whole text is one plain run.
std::vector<RichRun> ParseRichText(std::string_view text, bool markup = true);
// The text as drawn: markup removed, unmatched and unknown tags kept.
std::string StripRichText(std::string_view text);

}  // namespace Kestrel::Engine
