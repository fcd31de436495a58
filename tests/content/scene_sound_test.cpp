// The game's scenes as they sound: the two players on the persistent object with flat sources in
// the music and effects groups, the five tracks with their loop marks (nothing made before it
// plays), the title music heard and switched off by its option, and the car in the game scene with
// its six sounds on positional sources of their own and the camera's listener.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "content/car_audio.h"
#include "content/scenes.h"
#include "content/sound/sound_library.h"
#include "core/game_manager.h"
#include "core/program.h"
#include "core/title_manager.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_sink.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/engine_sound_synth.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"
#include "presentation/background_music.h"
#include "presentation/car_collision_sound.h"
#include "presentation/car_exhaust.h"
#include "presentation/car_gear_sound.h"
#include "presentation/car_skid_sound.h"
#include "presentation/car_sound.h"
#include "presentation/road_bump_sound.h"
#include "presentation/sound_effects.h"

namespace Kestrel::Content {
namespace {

// The loudest sample rendered since the last Take().
class PeakSink : public Engine::AudioSink {
public:
    // Keeps a running maximum of absolute values across blocks, whatever the channel, so one loud
    // sample stays in the reading until Take() clears it.
    void Write(std::span<const float> block) override {
        for (float s : block) peak_ = std::max(peak_, std::fabs(s));
    }
    const std::string& error() const override { return error_; }
    // Reading also resets the peak, so a call whose result is dropped opens a fresh measuring
    // window.
    float Take() { return std::exchange(peak_, 0.0f); }

private:
    float peak_ = 0;
    std::string error_;
};

// Boots the whole game for one test and waits for the title. The directory is declared before the
// runtime, so it is destroyed after it and the path stays valid for the runtime's whole life.
struct Game {
    Testing::TempDir dir;
    Engine::Runtime rt;
    // Not owned here: the constructor moves the sink into the audio service and keeps only this
    // pointer for the readings.
    PeakSink* sink = nullptr;

    Game() {
        // Has to be set before Boot(), so that the game starts on this test's own directory.
        rt.persistentDataPath = dir.str();
        // Added before Boot() so the sink is already in place for the first sound.
        sink = &Engine::AudioService::Of(rt).AddSink(std::make_unique<PeakSink>());
        Boot(rt);
        // A fatal ASSERT cannot be used in a constructor, because it returns a value-less
        // statement. A missing title is therefore recorded as a failure and the test body still
        // runs.
        EXPECT_TRUE(rt.RunUntil([&] { return rt.FindObjectOfType<TitleManager>() != nullptr; }, 60));
    }
    // The starting value of 1 matches neither level the tests expect (0 and -80), so a lookup that
    // leaves it untouched cannot pass for a real reading.
    float Db(const char* parameter) {
        float db = 1;
        EXPECT_TRUE(rt.audioMixer().GetFloat(parameter, db));
        return db;
    }
};

TEST(SceneSound, TheTwoPlayersLiveOnThePersistentSoundObjectWithFlatSourcesInTheirGroups) {
    Game g;
    BackgroundMusic* music = BackgroundMusic::global();
    SoundEffects* effects = SoundEffects::global();
    ASSERT_TRUE(music && effects);
    struct Player {
        Engine::AudioSource* source;
        const char* parameter;
    } players[] = {{music->audioSource(), "BGMVolume"}, {effects->audioSource(), "SEVolume"}};
    for (const Player& p : players) {
        SCOPED_TRACE(p.parameter);
        // Fatal, because the checks below dereference the source; the same holds for the mixer
        // group.
        ASSERT_NE(p.source, nullptr);
        EXPECT_FALSE(p.source->spatial);
        ASSERT_TRUE(p.source->mixerGroup);
        EXPECT_EQ(p.source->mixerGroup->volumeParameter(), p.parameter);
        // Looks at the topmost ancestor, so the source may sit on a child of the sound object.
        EXPECT_EQ(p.source->transform().root()->gameObject().name, "Sound");
        EXPECT_EQ(p.source->gameObject().scene(), &g.rt.persistentScene()) << "it lives through the scene loads";
    }
    EXPECT_NE(music->audioSource(), effects->audioSource()) << "each player has its own source";
    EXPECT_TRUE(effects->accept && effects->cancel);
}

TEST(SceneSound, TheTracksCarryTheLibrarysMarksAndOnlyThePlayingOneIsMade) {
    Game g;
    BackgroundMusic& music = *BackgroundMusic::global();
    // The readiness check in the loop relies on this: index 0 is the one track playing after boot.
    ASSERT_EQ(music.currentTrack(), BackgroundMusic::Track::Title);
    // The tracks are flattened in library order, title, game tracks, result, so that index i means
    // the same track in both lists.
    std::vector<const LoopedBGM*> tracks{&music.titleBGM};
    for (const LoopedBGM& t : music.mainGameBGM) tracks.push_back(&t);
    tracks.push_back(&music.resultBGM);
    const auto& library = Sound::MusicTracks();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(tracks.size(), library.size());
    ASSERT_EQ(music.mainGameBGM.size(), 3u);
    std::set<const Engine::AudioClip*> clips;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(library[i].name);
        const LoopedBGM& t = *tracks[i];
        ASSERT_TRUE(t.clip);
        clips.insert(t.clip.get());
        EXPECT_EQ(t.clip->isReady(), i == 0) << "a track is made when it first plays";
        EXPECT_EQ(t.wholeLoop, library[i].wholeLoop);
        EXPECT_EQ(t.returnFromTime, library[i].returnFromTime);
        EXPECT_EQ(t.returnToTime, library[i].returnToTime);
        EXPECT_GE(t.returnToTime, 0.0f);
        EXPECT_LT(t.returnToTime, t.returnFromTime);
        // The length is asked of clips just seen not to be ready, so it has to be known without
        // making the track.
        EXPECT_LT(t.returnFromTime, t.clip->length()) << "the jump comes before the clip ends";
    }
    // The set drops duplicates, so two tracks sharing one clip would leave it smaller than the
    // list.
    EXPECT_EQ(clips.size(), tracks.size());
}

TEST(SceneSound, TheTitleMusicIsHeardUntilItsOptionSwitchesTheMusicGroupOff) {
    Game g;
    g.rt.RunFrames(60);
    // A peak of 0.02 is about -34 dBFS: well clear of silence without tying the test to the mix.
    EXPECT_GT(g.sink->Take(), 0.02f) << "the title track";
    EXPECT_EQ(g.Db("BGMVolume"), 0.0f);
    Program::global()->saveData().options.enableBGM = false;
    // Setting the flag is only half of the change; the mixer is read after Reflect() has applied
    // the options.
    Program::global()->saveData().options.Reflect();
    EXPECT_EQ(g.Db("BGMVolume"), -80.0f);
    g.rt.RunFrames(2);  // the group fades within a block
    // Throws away the peak gathered before and during the fade. Without this the maximum would
    // still hold audible music and the zero below could not be met.
    g.sink->Take();
    g.rt.RunFrames(60);
    // Exactly zero, which is stricter than -80 dB: a gain of 0.0001 would still leave 0.00005 of a
    // 0.5 peak.
    EXPECT_EQ(g.sink->Take(), 0.0f);
    // With the music measured as silent, whatever the sink now hears comes from the effects
    // player.
    SoundEffects::global()->PlayAcceptSE();
    g.rt.RunFrames(10);
    EXPECT_GT(g.sink->Take(), 0.02f) << "the effects group is another";
}

TEST(SceneSound, TheCarInTheGameSceneHasItsSixSoundsEachOnAPositionalSourceOfItsOwn) {
    Game g;
    g.rt.FindObjectOfType<TitleManager>()->StartGame(GameMode::Run5km);
    // Fatal, since the game manager is dereferenced right after.
    ASSERT_TRUE(g.rt.RunUntil([&] { return g.rt.FindObjectOfType<GameManager>() != nullptr; }, 60));
    g.rt.RunFrames(2);
    GameManager& game = *g.rt.FindObjectOfType<GameManager>();
    Engine::GameObject& car = game.carBody->gameObject();
    auto* engine = car.GetComponent<CarSound>();
    ASSERT_TRUE(engine && engine->res2 && engine->engine && engine->body);
    auto* listener = g.rt.Find("GameCamera")->GetComponent<Engine::AudioListener>();
    // The car's sound component and its synthesiser each hold a listener, and both must be the
    // camera's.
    EXPECT_EQ(engine->audioListener.get(), listener);
    EXPECT_EQ(engine->res2->listener(), listener);
    EXPECT_EQ(BackgroundMusic::global()->currentTrack(), BackgroundMusic::Track::MainGame);

    // Searched for among the children too, unlike the other sound components, which are fetched
    // from the car body itself.
    auto* exhaust = car.GetComponentInChildren<CarExhaust>();
    ASSERT_TRUE(exhaust && exhaust->exhaustParticle && exhaust->exhaustSound && exhaust->drivetrain);
    const std::pair<const char*, Engine::AudioSource*> sources[] = {
        {kEngineSoundName, engine->res2->audioSource.get()},
        {kSkidSoundName, car.GetComponent<CarSkidSound>()->audioSource.get()},
        {kImpactSoundName, car.GetComponent<CarCollisionSound>()->audioSource.get()},
        {kGearSoundName, car.GetComponent<CarGearSound>()->audioSource.get()},
        {kBumpSoundName, car.GetComponent<RoadBumpSound>()->audioSource.get()},
        {kExhaustName, exhaust->audioSource.get()},
    };
    // Collects the pointers so that two components sharing a source show up as a count below six.
    std::set<Engine::AudioSource*> distinct;
    for (const auto& [name, source] : sources) {
        SCOPED_TRACE(name);
        ASSERT_NE(source, nullptr);
        distinct.insert(source);
        EXPECT_EQ(source->gameObject().name, name);
        // Each source must hang directly under the car body, not deeper, so it is carried along
        // with the car.
        EXPECT_EQ(source->transform().parent(), &car.transform());
        EXPECT_TRUE(source->spatial);
        ASSERT_TRUE(source->mixerGroup);
        EXPECT_EQ(source->mixerGroup->volumeParameter(), "SEVolume");
    }
    EXPECT_EQ(distinct.size(), 6u);
    EXPECT_TRUE(engine->res2->audioSource->isPlaying()) << "the engine runs from the start";
    EXPECT_TRUE(car.GetComponent<CarSkidSound>()->audioSource->isPlaying()) << "the skid loop too";
    EXPECT_EQ(car.GetComponent<CarCollisionSound>()->collisionSounds.size(), 3u);
    EXPECT_GT(car.GetComponent<RoadBumpSound>()->speedThreshold, 0.0f);
    EXPECT_GT(car.GetComponent<RoadBumpSound>()->minInterval, 0.0f);
}

}  // namespace
}  // namespace Kestrel::Content
