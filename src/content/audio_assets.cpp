/*
 * Wraps the sound library's output as lazy clips: each wrapper stores a function that makes the
 * content, not the content itself. The mixer groups are function statics, so every caller gets the
 * same object.
 */
#include "content/audio_assets.h"

#include <stdexcept>
#include <utility>

namespace Kestrel::Content {

const std::shared_ptr<Engine::AudioMixerGroup>& MusicMixerGroup() {
    static const auto group = std::make_shared<Engine::AudioMixerGroup>("BGM", "BGMVolume");
    return group;
}

const std::shared_ptr<Engine::AudioMixerGroup>& EffectsMixerGroup() {
    static const auto group = std::make_shared<Engine::AudioMixerGroup>("SE", "SEVolume");
    return group;
}

std::shared_ptr<Engine::AudioClip> EffectClip(std::string name, Sound::Clip (*make)(), bool prepare) {
    auto clip = Engine::AudioClip::Lazy(std::move(name), [make]() -> Engine::AudioClip::Content {
        Sound::Clip made = make();  // made once per process and shared, by every clip too
        // An empty result becomes an exception here, so no null clip is passed on as content.
        if (!made) throw std::runtime_error("the sound library made nothing");
        return made;
    });
    if (prepare) clip->Prepare();
    return clip;
}

LoopedBGM MusicTrackBGM(const Sound::MusicTrack& track) {
    LoopedBGM bgm;
    // The lambda outlives this call, so it captures its own copy of the factory rather than a
    // reference to the caller's track.
    Sound::GeneratorFactory makeGenerator = track.makeGenerator;
    bgm.clip = Engine::AudioClip::Lazy(track.name, [makeGenerator]() -> Engine::AudioClip::Content {
        return makeGenerator();
    });
    bgm.wholeLoop = track.wholeLoop;
    bgm.returnFromTime = track.returnFromTime;
    bgm.returnToTime = track.returnToTime;
    return bgm;
}

}  // namespace Kestrel::Content
