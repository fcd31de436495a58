// Cost of the headless mix, which every test, built-in drive and benchmark renders: a drive's
// worth of sound through the loopback mixer, one second of sound (60 frames) per iteration.
//
// The load: music (a stereo stream, a cheap stand-in that costs the mixer what any stream costs;
// the real tracks' own synthesis is measured where they are made), the engine synthesiser on
// the car with inputs moving through the gears, a looping tyre skid whose volume follows the
// slip, and one-shots started four times a second that overlap (impacts, clicks, thumps), the
// car and listener moving along the road. Music in the BGM group, the rest in SE.
//
//   BM_AudioMix          the whole mix
//   BM_AudioMixNoEngine  the same without the engine: the mixer's own share
//   BM_EngineSynth       the engine synthesiser alone
//
// One iteration is one second of sound, so the CPU column reads as CPU time per second of sound
// (1 ms is 0.1 % of one core in real time). `clipped` counts mixed samples beyond full scale.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/engine_sound_synth.h"
#include "platform/audio/engine_synth.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kTwoPi = 2 * std::numbers::pi;

// A stereo stream that only copies a second of a chord, round and round: what any stream costs
// the mixer, without the cost of making music (the real tracks are measured where they are made).
class MusicStandIn : public SampleGenerator {
public:
    MusicStandIn() : loop_(2 * kAudioSampleRate) {
        for (int i = 0; i < kAudioSampleRate; ++i)
            for (int k = 2; k < 5; ++k) {
                const double w = kTwoPi * 110.0 * k * i / kAudioSampleRate;
                loop_[static_cast<std::size_t>(2 * i)] += static_cast<float>(0.1 * std::sin(w));
                loop_[static_cast<std::size_t>(2 * i + 1)] += static_cast<float>(0.1 * std::cos(w));
            }
    }
    int channels() const override { return 2; }
    std::int64_t lengthFrames() const override { return std::int64_t{90} * kAudioSampleRate; }
    void Render(std::int64_t first, int count, float* out) override {
        for (int i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>((first + i) % kAudioSampleRate);
            out[2 * i] = loop_[2 * at];
            out[2 * i + 1] = loop_[2 * at + 1];
        }
    }

private:
    std::vector<float> loop_;
};

std::shared_ptr<AudioClip> NoiseClip(const std::string& name, double seconds, float level, float decay) {
    SampleBuffer b;
    const auto frames = static_cast<std::size_t>(seconds * kAudioSampleRate);
    b.samples.resize(frames);
    std::uint32_t r = 12345;
    float smooth = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        r = r * 1664525u + 1013904223u;
        smooth += 0.2f * (static_cast<float>(r >> 8) / 8388608.0f - 1 - smooth);
        b.samples[i] = level * smooth * std::exp(-decay * static_cast<float>(i) / kAudioSampleRate);
    }
    return AudioClip::FromBuffer(name, std::move(b));
}

struct DriveSound {
    Runtime rt;
    GameObject* car = nullptr;
    GameObject* camera = nullptr;
    AudioSource* music = nullptr;
    AudioSource* skid = nullptr;
    AudioSource* effects = nullptr;
    EngineSoundSynth* engine = nullptr;
    std::vector<std::shared_ptr<AudioClip>> shots;
    int frame = 0;

    explicit DriveSound(bool withEngine) {
        AudioService::Of(rt).Open({.output = AudioOutput::Loopback});
        rt.audioMixer().Expose("BGMVolume");
        rt.audioMixer().Expose("SEVolume");
        auto bgm = std::make_shared<AudioMixerGroup>("BGM", "BGMVolume");
        auto se = std::make_shared<AudioMixerGroup>("SE", "SEVolume");

        camera = &rt.CreateObject("camera");
        camera->AddComponent<AudioListener>();
        music = &camera->AddComponent<AudioSource>();
        music->set_clip(AudioClip::FromGenerator("music", std::make_unique<MusicStandIn>()));
        music->loop = true;
        music->mixerGroup = bgm;
        music->Play();

        car = &rt.CreateObject("car");
        if (withEngine) {
            GameObject& bay = rt.CreateObject("engine");
            bay.transform().SetParent(&car->transform(), false);
            auto& source = bay.AddComponent<AudioSource>();
            source.mixerGroup = se;
            source.minDistance = 5;
            engine = &bay.AddComponent<EngineSoundSynth>();
            engine->set_listener(camera->GetComponent<AudioListener>());
            engine->set_engineSpeedLimit(7500);
            engine->set_topSpeedKph(300);
        }
        skid = &car->AddComponent<AudioSource>();
        skid->set_clip(NoiseClip("skid", 1.0, 0.5f, 0));
        skid->loop = true;
        skid->spatial = true;
        skid->mixerGroup = se;
        skid->Play();
        GameObject& fx = rt.CreateObject("effects");
        fx.transform().SetParent(&car->transform(), false);
        effects = &fx.AddComponent<AudioSource>();
        effects->spatial = true;
        effects->mixerGroup = se;
        for (int i = 0; i < 4; ++i) shots.push_back(NoiseClip("shot" + std::to_string(i), 0.6 + 0.2 * i, 0.6f, 6.0f + i));
    }

    void Frame() {
        const float t = static_cast<float>(frame) * kFrame;
        const float z = 30 * t;  // 108 km/h down the road, the camera 6 m behind and 2 m up
        car->transform().set_position({0, 0, z});
        camera->transform().set_position({0, 2, z - 6});
        if (engine) {
            const float gearTime = std::fmod(t, 4.0f);  // a shift every 4 s
            engine->set_engineSpeed(3000 + 1100 * gearTime);
            engine->set_load(gearTime < 3.6f ? 1.0f : 0.0f);
            engine->set_roadSpeedKph(108);
        }
        skid->volume = 0.5f + 0.5f * std::sin(t * 1.3f);
        if (frame % 15 == 0) effects->PlayOneShot(shots[static_cast<std::size_t>(frame / 15) % shots.size()], 0.8f);
        rt.Frame(kFrame);
        ++frame;
    }
};

void Report(benchmark::State& state) { state.SetLabel("per second of sound"); }

void MixBench(benchmark::State& state, bool withEngine) {
    DriveSound drive(withEngine);
    for (int i = 0; i < 120; ++i) drive.Frame();  // everything started and warm
    for (auto _ : state)
        for (int i = 0; i < 60; ++i) drive.Frame();
    Report(state);
    state.counters["clipped"] = static_cast<double>(AudioService::Of(drive.rt).clippedSamples());
}

void BM_AudioMix(benchmark::State& state) { MixBench(state, true); }
void BM_AudioMixNoEngine(benchmark::State& state) { MixBench(state, false); }

void BM_EngineSynth(benchmark::State& state) {
    EngineSynth synth;
    std::vector<float> block(800);
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i, ++frame) {
            const float gearTime = std::fmod(static_cast<float>(frame) * kFrame, 4.0f);
            EngineSynthInputs in;
            in.engineSpeedLimit = 7500;
            in.engineSpeed = 3000 + 1100 * gearTime;
            in.load = gearTime < 3.6f ? 1.0f : 0.0f;
            in.roadSpeedKph = 108;
            synth.SetInputs(in);
            synth.Render(0, 800, block.data());
        }
        benchmark::DoNotOptimize(block.data());
    }
    Report(state);
}

BENCHMARK(BM_AudioMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioMixNoEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSynth)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Kestrel::Engine

BENCHMARK_MAIN();
