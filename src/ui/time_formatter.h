// Elapsed seconds as the HUD and the record lists show them: minutes, an apostrophe, seconds in two
// digits, a double quote, milliseconds in three ("2' 05\" 500"). Minutes are not folded into hours.
#pragma once

#include <string>

namespace Kestrel {

class TimeFormatter {
public:
    static std::string Format(float time);
};

}  // namespace Kestrel
