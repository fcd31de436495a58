// Elapsed seconds as the HUD and the record lists show them: minutes, an apostrophe, the seconds
// in two digits, a double quote, then the milliseconds in three (125.5 s is 2' 05" 500). Minutes
// are never folded into hours, so an hour reads 60' 00" 000.
#pragma once

#include <string>

namespace Kestrel {

class TimeFormatter {
public:
    TimeFormatter() = delete;
    // All arithmetic in single precision, each part rounded down.
    static std::string Format(float time);
};

}  // namespace Kestrel
