// The house instruments: a drum kit and the synth voices the tracks and jingles are played on.
// Each is a starting point that a track adjusts (a darker pad, a longer hat) in its own file.
#pragma once

#include "content/sound/patch.h"

namespace Kestrel::Content::Sound {

Patch KickPatch();        // tight electronic kick, ~0.5 s
Patch SnarePatch();       // body at 190 Hz, bright noise, a short room
Patch ClapPatch();
Patch ClosedHatPatch();
Patch OpenHatPatch();
Patch CrashPatch();
Patch TomPatch();         // pitched by the note
Patch ShakerPatch();
Patch RiserPatch();

Patch SynthBassPatch();   // saw and sub through a four-pole filter that snaps open on each note
Patch WarmPadPatch();     // three detuned saws, slow attack, soft filter
Patch PulsePadPatch();    // the pad cut short and punchy, for 8th-note pumping chords
Patch SawLeadPatch();     // two saws and a square, filter envelope, delayed vibrato
Patch SquareLeadPatch();  // hollow square lead with a little grit
Patch SoftLeadPatch();    // triangle and sine with breath: a calm, flute-like line
Patch PluckPatch();       // short filtered pluck for arpeggios
Patch ElectricPianoPatch();  // FM, decaying
Patch BellPatch();        // FM at an inharmonic ratio: chimes and jingles
Patch BrassPatch();       // detuned saws swelling open: fanfares
Patch PowerChordPatch();  // driven saws, the electronic rock track's guitar

}  // namespace Kestrel::Content::Sound
