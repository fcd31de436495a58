/*
 * Applies the hideEnv option on enabling; with the option off, neither the groups nor the
 * randomizer are touched.
 */
#include "presentation/environment_switcher.h"

#include "core/program.h"
#include "presentation/environment_randomizer.h"

namespace Kestrel {

void EnvironmentSwitcher::OnEnable() {
    Program* program = Program::global();
    if (!program || !program->saveData().options.hideEnv) return;
    for (auto& group : environments)
        if (Engine::GameObject* g = group.get()) g->SetActive(false);
    // Hiding alone would not last, since the randomizer activates a group whenever it is enabled.
    if (auto* randomizer = GetComponent<EnvironmentRandomizer>()) randomizer->set_enabled(false);
}

}  // namespace Kestrel
