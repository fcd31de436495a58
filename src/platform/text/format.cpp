/*
 * Expands placeholders in one pass over the pattern, copying literal text as it goes. Each
 * placeholder is cut at its colon, then at its comma, and what remains is the argument index.
 * ParseNumberFormat checks the format text, Apply picks a formatter by the argument's type, and
 * the result is padded to the width. Every malformed piece ends in Fail, which throws, so no
 * partial text is returned. The rounding functions at the end stand apart from this path.
 */
#include "platform/text/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace Kestrel::Engine {
namespace {

[[noreturn]] void Fail(std::string_view pattern, std::string_view why) {
    throw std::invalid_argument("Format: " + std::string(why) + " in \"" + std::string(pattern) + "\"");
}

// The -1 keeps "F" (2 decimals by default) distinct from "F0" (none).
struct NumberFormat {
    char kind = 0;    // 0 default, 'F' fixed, 'D' decimal
    int digits = -1;  // -1: not given
};

std::string NonFinite(double v) {
    if (std::isnan(v)) return "NaN";
    return v < 0 ? "-Infinity" : "Infinity";
}

// Precision counts significant digits, and %G turns to an exponent when they cannot hold the
// integer part: at 7 digits 1234567 stays as it is, while 12345678 becomes 1.234568E+07.
std::string General(double v, int precision) {
    if (!std::isfinite(v)) return NonFinite(v);
    if (v == 0) return "0";  // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", precision, v);
    return buf;
}

std::string Fixed(double v, int decimals) {
    if (!std::isfinite(v)) return NonFinite(v);
    // With at most 9 decimals from the parser, the longest text is a sign, 309 digits, a point and
    // 9 decimals, which fits.
    char buf[400];  // DBL_MAX has 309 integer digits
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // A value that rounds to zero shows no sign.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string Padded(int64_t v, int digits) {
    // Magnitude as unsigned so that INT64_MIN works.
    uint64_t mag = v < 0 ? uint64_t(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string s = std::to_string(mag);
    // Zeros go in before the sign, so the width counts digits alone: -5 with D3 gives "-005".
    // Longer numbers are not cut, and digits = -1 adds nothing.
    if (digits > 0 && static_cast<int>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    if (v < 0) s.insert(0, 1, '-');
    return s;
}

std::string Apply(std::string_view pattern, const FormatArg& arg, NumberFormat format) {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string_view>) {
                // The format text was parsed before this point, so a malformed one throws even for
                // a text argument.
                return std::string(v);  // text ignores number formats
            } else if constexpr (std::is_same_v<T, int64_t>) {
                // The conversion to double is exact only up to 2^53 in magnitude; larger integers
                // may show rounded digits under F.
                if (format.kind == 'F') return Fixed(static_cast<double>(v), format.digits < 0 ? 2 : format.digits);
                return Padded(v, format.digits);
            } else {
                if (format.kind == 'D') Fail(pattern, "integer format applied to a floating-point argument");
                if (format.kind == 'F') return Fixed(static_cast<double>(v), format.digits < 0 ? 2 : format.digits);
                // A float carries about 7 digits: 0.1f shown with 15 would read 0.100000001490116.
                return General(static_cast<double>(v), std::is_same_v<T, float> ? 7 : 15);
            }
        },
        arg.value);
}

NumberFormat ParseNumberFormat(std::string_view pattern, std::string_view text) {
    NumberFormat format;
    if (text.empty()) return format;
    char k = text[0];
    if (k == 'f' || k == 'F') format.kind = 'F';
    else if (k == 'd' || k == 'D') format.kind = 'D';
    else Fail(pattern, "unknown format specifier '" + std::string(text) + "'");
    std::string_view digits = text.substr(1);
    if (digits.empty()) return format;
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    int max = format.kind == 'F' ? 9 : 99;
    // from_chars stops at the first character it cannot use, so the end test rejects "F2x". It
    // does accept a minus sign, hence n < 0. The limit of 9 for F also keeps the buffer in Fixed
    // large enough.
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 0 || n > max)
        Fail(pattern, "bad precision in format specifier '" + std::string(text) + "'");
    format.digits = n;
    return format;
}

}  // namespace

std::string FormatArgs(std::string_view pattern, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i];
        if (c == '}') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            Fail(pattern, "unmatched '}'");
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        // Doubled braces are handled before a placeholder is looked for, so "{{0}}" gives the
        // literal text {0}.
        if (i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        size_t close = pattern.find('}', i + 1);
        if (close == std::string_view::npos) Fail(pattern, "unterminated placeholder");
        std::string_view item = pattern.substr(i + 1, close - i - 1);
        if (item.find('{') != std::string_view::npos) Fail(pattern, "'{' inside a placeholder");

        std::string_view formatText;
        // The colon is cut first, so a comma behind it belongs to the format text and is not read
        // as an alignment.
        if (size_t colon = item.find(':'); colon != std::string_view::npos) {
            formatText = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int width = 0;
        if (size_t comma = item.find(','); comma != std::string_view::npos) {
            std::string_view w = item.substr(comma + 1);
            while (!w.empty() && w.front() == ' ') w.remove_prefix(1);
            while (!w.empty() && w.back() == ' ') w.remove_suffix(1);
            auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), width);
            // The bound of 1000 either way limits the padding and lets width be negated below
            // without overflow.
            if (w.empty() || ec != std::errc() || end != w.data() + w.size() || width < -1000 || width > 1000)
                Fail(pattern, "bad alignment");
            item = item.substr(0, comma);
        }
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        size_t index = 0;
        // The index is unsigned, so from_chars refuses a minus sign. Leading spaces fail as well;
        // only trailing ones were trimmed.
        auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), index);
        if (item.empty() || ec != std::errc() || end != item.data() + item.size())
            Fail(pattern, "bad placeholder index");
        if (index >= args.size())
            Fail(pattern, "placeholder index " + std::to_string(index) + " has no argument (" +
                              std::to_string(args.size()) + " given)");

        std::string text = Apply(pattern, args[index], ParseNumberFormat(pattern, formatText));
        // Positive widths align right and negative ones left: 42 with width 5 gets three spaces in
        // front, with -5 three behind. Width counts bytes, so a multi-byte UTF-8 character uses up
        // more than one place. Longer text is kept whole.
        size_t w = static_cast<size_t>(width < 0 ? -width : width);
        if (text.size() < w) {
            if (width > 0) out.append(w - text.size(), ' ');
            out += text;
            if (width < 0) out.append(w - text.size(), ' ');
        } else {
            out += text;
        }
        i = close + 1;
    }
    return out;
}

std::string FormatGeneral(float v) { return General(v, 7); }
std::string FormatGeneral(double v) { return General(v, 15); }

float RoundHalfEven(float v) { return static_cast<float>(RoundHalfEven(static_cast<double>(v))); }

double RoundHalfEven(double v) {
    double r = std::round(v);  // halves away from zero
    // Halving an exact half moves it off the tie: 2.5 / 2 = 1.25 rounds to 1 and doubles to 2,
    // while 3.5 / 2 = 1.75 rounds to 2 and doubles to 4. For infinities and NaN the comparison is
    // false and r stands.
    if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
    return r;
}

int RoundToInt(float v) {
    // NaN fails both range tests below and would reach the cast, which is undefined for it.
    if (std::isnan(v)) return 0;
    double r = RoundHalfEven(static_cast<double>(v));
    // Compared as double, which holds both int limits exactly; a float would round the upper one
    // to 2^31.
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

}  // namespace Kestrel::Engine
