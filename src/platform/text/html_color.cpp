/*
 * Converts colour text to float channels and back through bytes of 0..255, checking the whole
 * input before a parse writes its result.
 */
#include "platform/text/html_color.h"

#include <cmath>

namespace Kestrel::Engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int Channel255(float v) {
    // Tested first, because lround has no defined integer result for NaN.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::lround(Clamp01(v) * 255.0f));
}

}  // namespace

bool TryParseHtmlColor(std::string_view text, Color& out) {
    if (text.empty() || text[0] != '#') return false;
    std::string_view hex = text.substr(1);
    const size_t n = hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    int digits[8];
    for (size_t i = 0; i < n; ++i)
        if ((digits[i] = HexDigit(hex[i])) < 0) return false;

    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    // Alpha starts at 1 and stays so when the text has only three channels.
    float value[4] = {0, 0, 0, 1};
    for (size_t ch = 0; ch < channels; ++ch) {
        // Multiplying by 17 doubles a short digit: 8 gives 136, the same as "88". In the long form
        // "80" gives 8 * 16 + 0 = 128.
        const int byte = shortForm ? digits[ch] * 17 : digits[2 * ch] * 16 + digits[2 * ch + 1];
        value[ch] = static_cast<float>(byte) / 255.0f;
    }
    out = {value[0], value[1], value[2], value[3]};
    return true;
}

namespace {

void AppendHex(std::string& s, float v) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // A byte of 0..255 keeps both table indices within 0..15: 128 gives 8 and 0, written "80".
    const int byte = Channel255(v);
    s += kHex[byte >> 4];
    s += kHex[byte & 15];
}

}  // namespace

std::string ToHtmlStringRGB(Color c) {
    std::string s = "#";
    for (float v : {c.r, c.g, c.b}) AppendHex(s, v);
    return s;
}

std::string HexRGBA(Color c) {
    std::string s;
    for (float v : {c.r, c.g, c.b, c.a}) AppendHex(s, v);
    return s;
}

}  // namespace Kestrel::Engine
