// The tracks' plans: tempo, key, the bars heard once and the bars that repeat, and the function
// that writes the score. One file per track holds its composition.
#pragma once

#include "content/sound/score.h"
#include "content/sound/sound_library.h"

namespace Kestrel::Content::Sound {

struct TrackPlan {
    const char* name;
    MusicRole role;
    double bpm;
    const char* key;
    int introBars;  // from 0 to returnToTime
    int loopBars;   // from returnToTime to returnFromTime; one more bar after it rings out
    Score (*compose)();

    double barSeconds() const { return 240.0 / bpm; }
    int totalBars() const { return introBars + loopBars + 1; }
};

TrackPlan KestrelThemePlan();      // title
TrackPlan OverdrivePlan();         // game
TrackPlan NightExpresswayPlan();   // game
TrackPlan TailwindPlan();          // game
TrackPlan VictoryLapPlan();        // result

}  // namespace Kestrel::Content::Sound
