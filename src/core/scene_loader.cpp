/*
 * Swaps scenes behind a loading scene: that one is loaded singly, the target and highway scenes
 * are added beside it, and its unloading is requested once the target is active. The work is a
 * coroutine spread over several frames, so callers return before the new scene is ready.
 */
#include "core/scene_loader.h"

#include <exception>

#include "core/program.h"
#include "platform/runtime/audio_listener.h"
#include "platform/runtime/runtime.h"

namespace Kestrel {

Engine::Ref<SceneLoader> SceneLoader::loader_;

SceneLoader::SceneLoader() {
    if (loader_) throw std::exception();
    loader_ = Engine::Ref<SceneLoader>(this);
}

void SceneLoader::LoadTitle() { StartSequence(LoadTitleCoroutine()); }
void SceneLoader::LoadMainGame() { StartSequence(LoadMainGameCoroutine()); }

Engine::Sequence SceneLoader::LoadTitleCoroutine() { return LoadCoroutine(titleScene); }
Engine::Sequence SceneLoader::LoadMainGameCoroutine() { return LoadCoroutine(mainScene); }

// By value, so the coroutine owns the name across its suspensions.
Engine::Sequence SceneLoader::LoadCoroutine(std::string targetScene) {
    Engine::Runtime& rt = runtime();

    rt.LoadScene(loadingScene, Engine::LoadSceneMode::Single);
    co_await Engine::NextFrame();

    // Found before the target starts loading, so the listener removed below is not the target's.
    Engine::Ref<Engine::AudioListener> loadingListener = rt.FindObjectOfType<Engine::AudioListener>();
    co_await Engine::NextFrame();

    for (const std::string& highway : highwayScenes) rt.LoadSceneAsync(highway, Engine::LoadSceneMode::Additive);
    auto target = rt.LoadSceneAsync(targetScene, Engine::LoadSceneMode::Additive);
    while (!target->isDone) co_await Engine::NextFrame();

    if (loadingListener) rt.Destroy(*loadingListener);
    rt.SetActiveScene(rt.GetSceneByName(targetScene));
    Program::global()->saveData().options.Reflect();  // fog belongs to the scene just made active
    rt.UnloadSceneAsync(loadingScene);
}

}  // namespace Kestrel
