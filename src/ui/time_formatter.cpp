/*
 * Takes whole minutes off first, then whole seconds off the rest, then scales what remains to
 * milliseconds, so each part is floored from the last remainder.
 */
#include "ui/time_formatter.h"

#include <cmath>

#include "platform/text/format.h"

namespace Kestrel {

std::string TimeFormatter::Format(float time) {
    const int m = static_cast<int>(std::floor(time / 60.0f));
    const float r = time - static_cast<float>(m) * 60.0f;
    const int s = static_cast<int>(std::floor(r));
    const int ms = static_cast<int>(std::floor((r - static_cast<float>(s)) * 1000.0f));
    return Engine::Format("{0}' {1:D2}\" ", m, s) + Engine::Format("{0:D3}", ms);
}

}  // namespace Kestrel
