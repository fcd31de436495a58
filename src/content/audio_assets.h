// The game's mix in one place: the two mixer groups that the options switch, the level of each
// kind of source, and the clips made in code wrapped for the sources. A wrapped clip is made on
// first use (or in the background once asked to get ready), never while the game starts.
//
// Levels are amplitude factors on top of each clip's own level. The music tracks peak near
// -2 dBFS with an RMS near -16 dBFS; the engine synthesiser peaks at 0.7 on the limiter; the car's
// effects peak near -2 dBFS and the interface's near -8 dBFS. The music sits 8 dB down, under the
// engine (which is how the driver hears the revs) and well under the effects, so that a crash on
// top of a loud bar and a high-revving engine still stays below full scale.
#pragma once

#include <memory>
#include <string>

#include "content/sound/sound_library.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer_group.h"
#include "presentation/looped_bgm.h"

namespace Kestrel::Content {

inline constexpr float kMusicVolume = 0.22f;      // -13 dB: under the engine
inline constexpr float kInterfaceVolume = 0.8f;   // the blips are made soft already
inline constexpr float kEngineVolume = 1.0f;      // the note the driver listens to
inline constexpr float kImpactVolume = 0.7f;      // a heavy crash peaks near -5 dBFS
inline constexpr float kCarDetailVolume = 0.6f;   // exhaust pop, gear click, joint thump: heard, not startling
// m within which a car sound plays at full level: the chase camera rides 4-8 m from the car's
// sources (the engine bay is the farthest), so the car sounds the same from the chase view and the
// cockpit; farther sounds fall off.
inline constexpr float kCarSoundMinDistance = 8.0f;
// m within which the skid plays at full level: the tyres are heard nearer than the rest, full in
// the cockpit and 5 dB down from the chase view, so that a long lock-up (the finish brakes the car
// in neutral from full speed) does not drown the engine and the result music.
inline constexpr float kSkidMinDistance = 3.5f;

// The music group ("BGMVolume") and the effects group ("SEVolume": the interface and the car).
// Shared by every scene: a group only names its parameter, the runtime's mixer holds the level.
const std::shared_ptr<Engine::AudioMixerGroup>& MusicMixerGroup();
const std::shared_ptr<Engine::AudioMixerGroup>& EffectsMixerGroup();

// An effect of the sound library as a clip, made when first played. With `prepare` its making
// starts at once on a background thread, for a clip a scene plays in its first frames.
std::shared_ptr<Engine::AudioClip> EffectClip(std::string name, Sound::Clip (*make)(), bool prepare = false);

// A music track as the music player takes it, with its loop marks; its generator is made when it
// first plays and renders each note as it is about to sound.
LoopedBGM MusicTrackBGM(const Sound::MusicTrack& track);

}  // namespace Kestrel::Content
