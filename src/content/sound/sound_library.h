// Every sound the game plays, made in code: the music tracks with their loop marks, and the
// effects of the interface, the HUD and the car. Nothing here costs anything until it is used:
// the track list is plain data, a generator renders each note the first time it is about to
// sound, and an effect is synthesised (in a few ms) the first time it is asked for and shared
// after that.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sample_generator.h"

namespace Kestrel::Content::Sound {

using Clip = std::shared_ptr<const Engine::SampleBuffer>;
using GeneratorFactory = std::function<std::unique_ptr<Engine::SampleGenerator>()>;

enum class MusicRole { Title, Game, Result };

// One music track, as a looped-music record takes it: played from 0, and from returnFromTime on
// jumped back to returnToTime, so the intro before that is heard once. Both marks lie on bar
// lines, and the bar before each is the same music, so the jump lands where it left off.
struct MusicTrack {
    std::string name;
    MusicRole role = MusicRole::Game;
    GeneratorFactory makeGenerator;  // a new stereo generator at 48 kHz; instant, renders nothing
    bool wholeLoop = false;
    float returnFromTime = 0.0f;     // s
    float returnToTime = 0.0f;       // s
    float lengthSeconds = 0.0f;      // the clip: one bar of ringing out past returnFromTime
    float bpm = 0.0f;
    std::string key;                 // "A minor"
};

// The title track, the in-game tracks, the result track, in that order.
const std::vector<MusicTrack>& MusicTracks();
const MusicTrack& TitleTrack();
std::vector<const MusicTrack*> GameTracks();
const MusicTrack& ResultTrack();

// Interface (stereo).
Clip MakeAcceptSE();          // a bright rising blip
Clip MakeCancelSE();          // a soft falling blip
// HUD (stereo).
Clip MakeCountSE();           // the tick of "3", "2", "1"
Clip MakeGoSE();              // "GO!": higher, longer, a chord
Clip MakeTimeExtendedSE();    // a bright rising jingle
Clip MakeFinishSE();          // a fanfare sting
Clip MakeResultPopUpSE();     // a short pop for each result line
// Car (mono, placed in the scene).
Clip MakeSkidSound();         // seamless loop, ~1.5 s
Clip MakeLightImpactSound();  // a tap
Clip MakeMediumImpactSound(); // a crunch
Clip MakeHeavyImpactSound();  // a crash with debris
std::vector<Clip> MakeCollisionSounds();  // the three impacts, light to heavy
Clip MakeExhaustSound();      // a backfire crackle
Clip MakeGearSound();         // a mechanical clunk
Clip MakeBumpSound();         // one dull thud of a wheel over a road joint

// Every effect by name, for tools and checks.
struct EffectEntry {
    const char* name;
    Clip (*make)();
};
const std::vector<EffectEntry>& SoundEffects();

}  // namespace Kestrel::Content::Sound
