/*
 * Plays one looping track at a time through an AudioSource component. Play classifies the
 * requested track, stops the current one and starts a copy of the new one; from then on OnFrame
 * checks the playback position and jumps back for tracks that repeat only a section.
 */
#include "presentation/background_music.h"

#include <exception>
#include <stdexcept>

#include "platform/audio/audio_source.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel {

Engine::Ref<BackgroundMusic> BackgroundMusic::global_;

BackgroundMusic::BackgroundMusic() {
    // Only one instance may hold global_: constructing another while it is set throws.
    if (global_) throw std::exception();
    global_ = Engine::Ref<BackgroundMusic>(this);
}

void BackgroundMusic::OnStart() { Source(); }

// Also looked up on first use, for a call that comes before this component's first frame.
Engine::AudioSource* BackgroundMusic::Source() {
    if (!audioSource_) audioSource_ = GetComponent<Engine::AudioSource>();
    return audioSource_.get();
}

// Matches by address, not content, so a copy of titleBGM, such as the one kept in currentClip_,
// yields Other.
BackgroundMusic::Track BackgroundMusic::TrackOf(const LoopedBGM& bgm) const {
    if (&bgm == &titleBGM) return Track::Title;
    if (&bgm == &resultBGM) return Track::Result;
    for (const LoopedBGM& game : mainGameBGM)
        if (&bgm == &game) return Track::MainGame;
    return Track::Other;
}

void BackgroundMusic::PlayMainGameBGM() {
    if (mainGameBGM.empty())
        throw std::logic_error("BackgroundMusic.mainGameBGM is empty: give the scene at least one in-game track");
    // Both ends can be drawn, hence size - 1: three tracks give 0 to 2.
    const int last = static_cast<int>(mainGameBGM.size()) - 1;
    Play(mainGameBGM[static_cast<std::size_t>(runtime().random().RangeInclusive(0, last))]);
}

void BackgroundMusic::Play(const LoopedBGM& bgm) {
    const Track track = TrackOf(bgm);
    LoopedBGM copy = bgm;  // `bgm` may be currentClip_ itself, which Stop clears
    Stop();
    Engine::AudioSource* source = Source();
    if (source) {
        source->set_clip(copy.clip);
        source->loop = true;
    }
    currentClip_ = std::move(copy);
    currentTrack_ = track;
    if (source) source->Play();
}

void BackgroundMusic::Stop() {
    currentClip_.reset();
    currentTrack_ = Track::None;
    if (Engine::AudioSource* source = Source()) {
        source->Stop();
        source->set_time(0);
    }
}

void BackgroundMusic::OnFrame() {
    // Whole-file loops are left to the source's own loop flag, set in Play.
    if (!currentClip_ || currentClip_->wholeLoop) return;
    Engine::AudioSource* source = audioSource_.get();
    // With returnFromTime 60 and returnToTime 10, a frame that finds 60.02 continues from 10.
    if (source && source->time() > currentClip_->returnFromTime) source->set_time(currentClip_->returnToTime);
}

}  // namespace Kestrel
