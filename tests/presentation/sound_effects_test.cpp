// The interface sounds as heard: each call is a one-shot on the player's own source at volume
// scale 1, and quick repeats overlap instead of cutting each other off.
#include <gtest/gtest.h>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/runtime/game_object.h"
#include "presentation/sound_effects.h"
#include "sound_capture.h"

namespace Kestrel {
namespace {

using namespace PresentationTesting;

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int64_t kFrameSamples = kRate / 60;

struct InterfaceScene {
    Engine::Runtime rt;
    Capture& capture = RenderInto(rt);
    Engine::AudioSource* source = nullptr;
    SoundEffects* effects = nullptr;

    InterfaceScene() {
        rt.CreateObject("Ear").AddComponent<Engine::AudioListener>();
        Engine::GameObject& o = rt.CreateObject("Interface");
        source = &o.AddComponent<Engine::AudioSource>();
        source->volume = 0.5f;
        effects = &o.AddComponent<SoundEffects>();
        effects->accept = LevelClip("accept", 0.2f, 0.5);
        effects->cancel = LevelClip("cancel", 0.3f, 0.5);
        rt.Frame(0.0f);
    }
    // The level heard over the last `frames` video frames, the first few samples of a start left out.
    float Level(int frames) const { return capture.Peak(capture.frames() - frames * kFrameSamples + 64, capture.frames()); }
};

TEST(SoundEffects, TwoAcceptsInQuickSuccessionOverlap) {
    InterfaceScene s;
    ASSERT_EQ(s.effects->audioSource(), s.source);
    s.effects->PlayAcceptSE();
    s.rt.RunFrames(6, kFrame);  // 0.1 s
    EXPECT_NEAR(s.Level(3), 0.1f, 0.005f) << "the clip at the source's volume";
    s.effects->PlayAcceptSE();
    s.rt.RunFrames(6, kFrame);
    EXPECT_EQ(s.source->playingOneShots(), 2);
    EXPECT_NEAR(s.Level(3), 0.2f, 0.005f) << "both heard at once";
    s.rt.RunFrames(21, kFrame);  // the first ended at 0.5 s
    EXPECT_EQ(s.source->playingOneShots(), 1);
    EXPECT_NEAR(s.Level(2), 0.1f, 0.005f);
}

TEST(SoundEffects, CancelAndAnyClipPlayOnceOverWhateverPlays) {
    InterfaceScene s;
    s.effects->PlayCancelSE();
    s.effects->Play(LevelClip("hud", 0.1f, 0.2));
    s.rt.RunFrames(6, kFrame);
    EXPECT_NEAR(s.Level(3), 0.5f * (0.3f + 0.1f), 0.005f);
    s.rt.RunFrames(12, kFrame);  // the HUD's clip is over
    EXPECT_NEAR(s.Level(3), 0.15f, 0.005f);
    s.rt.RunFrames(30, kFrame);
    EXPECT_EQ(s.source->playingOneShots(), 0);
    EXPECT_EQ(s.Level(3), 0.0f);
    s.effects->Play(nullptr);  // no clip: nothing, and no harm
    s.rt.RunFrames(2, kFrame);
    EXPECT_EQ(s.source->playingOneShots(), 0);
}

}  // namespace
}  // namespace Kestrel
