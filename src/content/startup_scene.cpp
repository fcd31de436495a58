// The objects that live for the whole run: the application object, the scene loader and the two
// sound players, each on an object that survives scene loads.
#include "content/body_paint.h"
#include "content/layers.h"
#include "content/scenes.h"
#include "core/program.h"
#include "core/scene_loader.h"
#include "presentation/background_music.h"

namespace Kestrel::Content {

void BuildStartupScene(Engine::Scene& scene) {
    Engine::Runtime& rt = scene.runtime();
    SetUpLayers(rt);
    rt.audioMixer().Expose("BGMVolume");
    rt.audioMixer().Expose("SEVolume");

    Engine::GameObject& app = scene.CreateObject("Program");
    app.AddComponent<EternalGameObject>();
    Program& program = app.AddComponent<Program>();
    program._audioMixer = &rt.audioMixer();
    program._bodyMaterials = BodyPaintMaterials();

    Engine::GameObject& loaderObject = scene.CreateObject("SceneLoader");
    loaderObject.AddComponent<EternalGameObject>();
    SceneLoader& loader = loaderObject.AddComponent<SceneLoader>();
    loader.loadingScene = kLoadingScene;
    loader.titleScene = kTitleScene;
    loader.mainScene = kGameScene;
    loader.highwayScenes = HighwaySceneNames();

    Engine::GameObject& sound = scene.CreateObject("Sound");
    sound.AddComponent<EternalGameObject>();
    sound.AddComponent<BackgroundMusic>();
    sound.AddComponent<SoundEffects>();
}

}  // namespace Kestrel::Content
