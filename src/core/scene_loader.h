// Moves between scenes: every switch goes through the loading scene, reloads the highway scenes,
// loads the target scene on top, makes it active and re-applies the options. Lives on an object
// that survives scene loads, since its sequences run across the loads they cause.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel {

class SceneLoader : public Engine::Component {
public:
    // Raises a generic error, leaving the live instance in place, when one already exists.
    SceneLoader();

    // Set in the start-up scene.
    std::string loadingScene;
    std::string titleScene;
    std::string mainScene;
    std::vector<std::string> highwayScenes;  // in load order

    static SceneLoader* loader() { return loader_.get(); }

    // Start the loading sequence and return at once.
    void LoadTitle();
    void LoadMainGame();

private:
    Engine::Sequence LoadTitleCoroutine();
    Engine::Sequence LoadMainGameCoroutine();
    Engine::Sequence LoadCoroutine(std::string targetScene);

    static Engine::Ref<SceneLoader> loader_;
};

}  // namespace Kestrel
