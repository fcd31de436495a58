#include "platform/base/random.h"

namespace Kestrel::Engine {

Random& Random::Shared() {
    static Random shared;
    return shared;
}

}  // namespace Kestrel::Engine
