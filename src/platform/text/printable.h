// Text from outside (arguments, file names, cells of a file) shown in a one-line message: control
// characters become escapes (\n, \t, \r, \xNN), so that a stray newline cannot split the line or
// a terminal escape reach the terminal. Other bytes, UTF-8 included, pass as they are.
#pragma once

#include <string>
#include <string_view>

namespace Kestrel::Engine {

std::string Printable(std::string_view text);
// Printable(text) between single quotes.
std::string Quoted(std::string_view text);

}  // namespace Kestrel::Engine
