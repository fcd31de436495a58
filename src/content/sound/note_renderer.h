// Renders one note or drum hit of a patch into a mono buffer at the mixer's rate, envelope, filter
// sweep and release included, so that playing it is only a matter of adding it in at a gain.
#pragma once

#include <cstdint>
#include <vector>

#include "content/sound/patch.h"

namespace Kestrel::Content::Sound {

// Brightness layers: a patch played harder opens its filter (or FM index) further. Layer 3 is the
// patch as written; each layer below it takes 15 % off the envelope's reach.
inline constexpr int kBrightnessLayers = 4;

// Frames the note lasts when held for `gateFrames` (release or natural decay included). Drum
// voices ignore the gate: a hit rings out on its own.
int NoteFrames(const Patch& patch, int gateFrames);

// 2 when the patch is rendered at half the mixer's rate (Patch::halfRate on a tonal voice), else 1.
int RateDivisor(const Patch& patch);

// The note, starting and ending at silence: NoteFrames(patch, gateFrames) samples, or at half
// rate that many halved, rounded up, and one more so that interpolating the last frame has a
// neighbour. `pitch` is a MIDI note number (69 = A 440 Hz); `seed` makes the noise and the
// oscillators' start phases.
std::vector<float> RenderNote(const Patch& patch, int pitch, int layer, int gateFrames, std::uint64_t seed);
// The same into `out`, whose memory is reused: for a caller rendering many notes in turn.
void RenderNote(const Patch& patch, int pitch, int layer, int gateFrames, std::uint64_t seed, std::vector<float>& out);

}  // namespace Kestrel::Content::Sound
