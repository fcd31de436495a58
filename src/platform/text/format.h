// Composite formatting of displayed numbers: "{index[,alignment][:format]}" placeholders.
//
// Formats: none (default form: floats with up to 7 significant digits, doubles up to 15, integers in
// decimal, strings as they are), "fN"/"FN" (fixed, N decimals, 0..9, 2 when N is left out) and
// "dN"/"DN" (integers padded with zeros to N digits, the minus sign in front of the padding).
// "{{" and "}}" are literal braces. A malformed pattern, an index without an argument or a format
// that does not fit the argument throws std::invalid_argument.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace Kestrel::Engine {

// One argument of Format. Text arguments are viewed, not copied: they only live for the call.
struct FormatArg {
    std::variant<int64_t, float, double, std::string_view> value;

    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    FormatArg(T v) : value(static_cast<int64_t>(v)) {}
    FormatArg(float v) : value(v) {}
    FormatArg(double v) : value(v) {}
    FormatArg(const char* v) : value(std::string_view(v)) {}
    FormatArg(std::string_view v) : value(v) {}
    FormatArg(const std::string& v) : value(std::string_view(v)) {}
};

std::string FormatArgs(std::string_view pattern, std::span<const FormatArg> args);

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatArgs(pattern, list);
}

// Default forms on their own: "{0}" of a float or a double.
std::string FormatGeneral(float v);
std::string FormatGeneral(double v);

// Round to nearest, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
float RoundHalfEven(float v);
double RoundHalfEven(double v);
// RoundHalfEven as an int, saturated at the int range; NaN gives 0.
int RoundToInt(float v);

}  // namespace Kestrel::Engine
