// Gives the camera's sky override one of several sky materials, picked at random, and can hand the
// same pick on to the next scene.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "platform/render/material.h"
#include "platform/runtime/component.h"

namespace Kestrel {

class RandomSkybox : public Engine::Component {
public:
    RandomSkybox() { SkipUpdateHooks(); }

    std::vector<std::shared_ptr<Engine::Material>> skyboxies;  // the candidates (scene data)
    bool useLastSkybox = false;  // reuse the previous pick when there is one

    // The last pick of the run, kept across scene changes: held, not observed, so that a scene
    // that built its skies and was unloaded still hands its pick on.
    static const std::shared_ptr<Engine::Material>& lastSkybox() { return lastSkybox_; }
    static void set_lastSkybox(std::shared_ptr<Engine::Material> m) { lastSkybox_ = std::move(m); }

protected:
    // Throws when a pick is due and there is nothing to pick from, or no sky override to give it to.
    void OnStart() override;

private:
    static inline std::shared_ptr<Engine::Material> lastSkybox_;
};

}  // namespace Kestrel
