// Plays one music track at a time on the audio source of its object: the title track, one of the
// in-game tracks picked at random per session, the result track. A track that does not loop whole
// is checked every frame: once its play position has passed `returnFromTime` it jumps back to
// `returnToTime`, so what lies before that is heard only once. The check reads the source's real
// play position, so the jump comes at most one frame after the mark.
//
// One live instance at a time (`global`); the music source belongs in the mixer group that
// "BGMVolume" controls, which is how the options switch the music off.
#pragma once

#include <optional>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"
#include "presentation/looped_bgm.h"
#include "presentation/sound_effects.h"

namespace Kestrel::Engine {
class AudioSource;
}

namespace Kestrel {

class BackgroundMusic : public Engine::Component {
public:
    // Which of the scene's tracks is on; Other for a track handed to Play that is none of them.
    enum class Track { None, Title, MainGame, Result, Other };

    // Raises a generic error, leaving the live instance in place, when one already exists.
    BackgroundMusic();
    static BackgroundMusic* global() { return global_.get(); }

    LoopedBGM titleBGM;                 // scene data
    std::vector<LoopedBGM> mainGameBGM; // scene data; at least one
    LoopedBGM resultBGM;                // scene data

    void PlayTitleBGM() { Play(titleBGM); }
    // Plays an element of mainGameBGM drawn from the runtime's random stream (both ends included).
    // Throws std::logic_error when there is none: the scene must give at least one track.
    void PlayMainGameBGM();
    void PlayResultBGM() { Play(resultBGM); }
    // Stops what plays and starts `bgm` from 0 on the looping source (the same track restarts).
    void Play(const LoopedBGM& bgm);
    // Silence, with the source's play position back at 0.
    void Stop();

    // The track being played; none when stopped.
    const std::optional<LoopedBGM>& currentClip() const { return currentClip_; }
    Track currentTrack() const { return currentTrack_; }
    // The source on the same object (looked up before the first frame; null without one).
    Engine::AudioSource* audioSource() const { return audioSource_.get(); }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    Engine::AudioSource* Source();
    Track TrackOf(const LoopedBGM& bgm) const;

    static Engine::Ref<BackgroundMusic> global_;
    Engine::Ref<Engine::AudioSource> audioSource_;
    std::optional<LoopedBGM> currentClip_;
    Track currentTrack_ = Track::None;
};

}  // namespace Kestrel
