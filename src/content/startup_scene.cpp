// The objects that live for the whole run: the application object, the scene loader and the two
// sound players, each on an object that survives scene loads.
#include "content/audio_assets.h"
#include "content/body_paint.h"
#include "content/layers.h"
#include "content/scenes.h"
#include "core/program.h"
#include "core/scene_loader.h"
#include "platform/audio/audio_source.h"
#include "presentation/background_music.h"
#include "presentation/sound_effects.h"

namespace Kestrel::Content {

namespace {

// A flat source (heard at the listener, the same wherever the camera goes) in `group`.
Engine::AudioSource& FlatSource(Engine::GameObject& o, const std::shared_ptr<Engine::AudioMixerGroup>& group, float volume) {
    Engine::AudioSource& source = o.AddComponent<Engine::AudioSource>();
    source.spatial = false;
    source.mixerGroup = group;
    source.volume = volume;
    return source;
}

// The music and the interface sounds, each player with its own source: the music's in the group
// "BGMVolume" controls, the interface's in the one of "SEVolume". Nothing is made here: each
// track's generator is made when it first plays, each blip when first heard.
void AddSoundPlayers(Engine::Scene& scene) {
    Engine::GameObject& sound = scene.CreateObject("Sound");
    sound.AddComponent<EternalGameObject>();

    Engine::GameObject& musicObject = scene.CreateObject("Music");
    musicObject.transform().SetParent(&sound.transform(), false);
    FlatSource(musicObject, MusicMixerGroup(), kMusicVolume);
    BackgroundMusic& music = musicObject.AddComponent<BackgroundMusic>();
    music.titleBGM = MusicTrackBGM(Sound::TitleTrack());
    for (const Sound::MusicTrack* track : Sound::GameTracks()) music.mainGameBGM.push_back(MusicTrackBGM(*track));
    music.resultBGM = MusicTrackBGM(Sound::ResultTrack());

    Engine::GameObject& interfaceObject = scene.CreateObject("Interface");
    interfaceObject.transform().SetParent(&sound.transform(), false);
    FlatSource(interfaceObject, EffectsMixerGroup(), kInterfaceVolume);
    SoundEffects& effects = interfaceObject.AddComponent<SoundEffects>();
    effects.accept = EffectClip("accept", Sound::MakeAcceptSE);
    effects.cancel = EffectClip("cancel", Sound::MakeCancelSE);
}

}  // namespace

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

    AddSoundPlayers(scene);
}

}  // namespace Kestrel::Content
