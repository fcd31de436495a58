/*
 * Builds the music list and the effect table, each once on first use, and hands out references to
 * them. Track plans become records whose times are in seconds and whose generator factory composes
 * the score only when called. The title and result lookups go by position in the list, while the
 * game tracks are picked by role.
 */
#include "content/sound/sound_library.h"

#include "content/sound/music_generator.h"
#include "content/sound/music_tracks.h"

namespace Kestrel::Content::Sound {
namespace {

MusicTrack FromPlan(const TrackPlan& plan) {
    MusicTrack t;
    t.name = plan.name;
    t.role = plan.role;
    Score (*compose)() = plan.compose;
    // Captures just the function pointer, so the factory stays valid after the plan is gone; each
    // call composes a fresh score for its own generator.
    t.makeGenerator = [compose] { return std::make_unique<MusicGenerator>(compose()); };
    t.wholeLoop = false;
    t.returnToTime = static_cast<float>(plan.introBars * plan.barSeconds());
    t.returnFromTime = static_cast<float>((plan.introBars + plan.loopBars) * plan.barSeconds());
    t.lengthSeconds = static_cast<float>(plan.totalBars() * plan.barSeconds());
    t.bpm = static_cast<float>(plan.bpm);
    t.key = plan.key;
    return t;
}

}  // namespace

const std::vector<MusicTrack>& MusicTracks() {
    static const std::vector<MusicTrack> tracks = [] {
        std::vector<MusicTrack> v;
        // Order matters here: TitleTrack takes the first entry and ResultTrack the last.
        for (const TrackPlan& plan : {KestrelThemePlan(), OverdrivePlan(), NightExpresswayPlan(), TailwindPlan(),
                                      VictoryLapPlan()})
            v.push_back(FromPlan(plan));
        return v;
    }();
    return tracks;
}

const MusicTrack& TitleTrack() { return MusicTracks().front(); }
const MusicTrack& ResultTrack() { return MusicTracks().back(); }

// The pointers refer to the static list, which never changes once built, so they outlive the
// returned vector.
std::vector<const MusicTrack*> GameTracks() {
    std::vector<const MusicTrack*> v;
    for (const MusicTrack& t : MusicTracks())
        if (t.role == MusicRole::Game) v.push_back(&t);
    return v;
}

const std::vector<EffectEntry>& SoundEffects() {
    static const std::vector<EffectEntry> effects{
        {"accept", MakeAcceptSE},
        {"cancel", MakeCancelSE},
        {"count", MakeCountSE},
        {"go", MakeGoSE},
        {"time_extended", MakeTimeExtendedSE},
        {"finish", MakeFinishSE},
        {"result_pop", MakeResultPopUpSE},
        {"skid", MakeSkidSound},
        {"impact_light", MakeLightImpactSound},
        {"impact_medium", MakeMediumImpactSound},
        {"impact_heavy", MakeHeavyImpactSound},
        {"exhaust_pop", MakeExhaustSound},
        {"gear_click", MakeGearSound},
        {"road_joint", MakeBumpSound},
    };
    return effects;
}

}  // namespace Kestrel::Content::Sound
