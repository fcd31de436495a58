// Hexadecimal colour text ("#RRGGBB", "#RRGGBBAA", short "#RGB", "#RGBA") to colour and back.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/math.h"

namespace Kestrel::Engine {

// Parses the four hexadecimal forms (digits in either case; alpha 1 when not given). Anything
// else returns false and leaves `out` untouched.
bool TryParseHtmlColor(std::string_view text, Color& out);

// "#RRGGBB" with upper-case digits: each channel clamped to 0..1, times 255, rounded to nearest
// with halves away from zero (0.5 -> 128). Alpha is dropped; NaN channels count as 0.
std::string ToHtmlStringRGB(Color c);

// "RRGGBBAA" (no "#"), upper-case, the channels rounded as above: the form rich-text colour tags
// take after their "#".
std::string HexRGBA(Color c);

}  // namespace Kestrel::Engine
