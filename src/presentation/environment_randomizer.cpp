/*
 * Draws one index, then switches each group on or off in a single pass.
 */
#include "presentation/environment_randomizer.h"

#include "platform/runtime/runtime.h"

namespace Kestrel {

void EnvironmentRandomizer::Randomize() {
    if (environments.empty()) return;
    // The upper end is included, hence the - 1: three groups draw 0, 1 or 2.
    const int k = runtime().random().RangeInclusive(0, static_cast<int>(environments.size()) - 1);
    for (std::size_t i = 0; i < environments.size(); ++i)
        if (Engine::GameObject* group = environments[i].get()) group->SetActive(static_cast<int>(i) == k);
}

}  // namespace Kestrel
