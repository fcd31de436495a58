// The mixer of one runtime, on OpenAL Soft: a service whose end-of-frame work places the listener,
// brings every playing source up to date and mixes the frame's share of sound.
//
// The frame's share: the runtime's unscaled frame time in frames of 48 kHz, the fraction carried
// to the next frame in 1/1024ths of a frame, so 60 frames of 1/60 s are exactly 48000 frames and a
// run's sound is as long as its simulated time, whatever the time scale.
//
// Where the sound goes (the app chooses, with Open):
//   Device    the speakers. The mix is rendered here, frame by frame, and played through a
//             stream on the sound card (see al_speakers.h): one mix for speakers, files and tests.
//   Loopback  rendered in step with the frames, but only for sinks (a WAV file, a test): what
//             headless runs use, repeatable sample for sample.
//   Silent    nothing rendered; sources keep their state and their play positions move on as if
//             heard. What a service is until it is opened, and what Device falls back to when no
//             device opens (it says so once on stderr). A sink added to a silent service starts
//             the rendering for it.
// Application pause mutes the mix (faded), resume restores it; sources play on meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_sink.h"
#include "platform/audio/audio_voice.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

class AlMixer;
class AlSpeakers;
class AudioClip;
class AudioListener;
class AudioSource;

enum class AudioOutput { Device, Loopback, Silent };

struct AudioOptions {
    AudioOutput output = AudioOutput::Device;
    std::string deviceName;  // Device: the OpenAL device to open; empty for the system's default
    // Device: seconds of sound queued ahead of the speakers. Frames arrive unevenly (a dropped
    // frame at 30 fps is 33 ms late); 60 ms rides that out and is below what a player notices
    // between a shift and its sound.
    double deviceLatency = 0.06;
};

class AudioService : public RuntimeService {
public:
    explicit AudioService(Runtime& runtime);  // silent until opened
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    // The runtime's service, made (silent) on first use.
    static AudioService& Of(Runtime& runtime);

    // Chooses where sound goes; returns what it got. When Device or Loopback cannot be had, one
    // line on stderr ("audio: ...; the game runs silent") and the service is Silent (or Loopback,
    // when a sink wants the mix and only the device failed).
    AudioOutput Open(const AudioOptions& options);
    AudioOutput output() const;

    // Hands the service a sink that gets every block rendered from now on (the service keeps it).
    // Starts rendering if the service was silent; throws std::runtime_error with the reason when
    // this machine cannot render at all.
    template <class T> T& AddSink(std::unique_ptr<T> sink) {
        T& s = *sink;
        AddSinkImpl(std::move(sink));
        return s;
    }

    // ---- what has happened so far
    std::int64_t frames() const { return frames_; }  // frames of sound moved on by (rendered or not)
    std::int64_t renderedFrames() const { return rendered_; }
    std::int64_t clippedSamples() const { return clipped_; }  // rendered samples beyond full scale
    float peak() const { return peak_; }                       // largest rendered |sample|
    bool paused() const { return paused_; }
    AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }
    int activeSources() const { return static_cast<int>(active_.size()); }
    int fadingVoices() const;
    // Device: seconds of sound queued ahead of the speakers (0 otherwise), and how often the
    // queue ran dry (a stall longer than the latency).
    double deviceQueuedSeconds() const;
    int deviceUnderruns() const;

    // RuntimeService
    void EndFrame() override;
    void ApplicationPaused(bool paused) override;

    // ---- used by AudioSource and AudioListener
    void Activate(AudioSource& source);
    void Forget(AudioSource& source);
    void Retire(AudioVoice&& voice);
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    void ReportClipError(const AudioClip& clip);

private:
    bool EnsureMixer(std::string& error);
    void DropMixer();
    void AddSinkImpl(std::unique_ptr<AudioSink> sink);
    void PlaceListener();
    void Render(int frames);

    Runtime& runtime_;
    std::unique_ptr<AlMixer> mixer_;
    std::unique_ptr<VoiceHost> host_;  // with mixer_
    std::unique_ptr<AlSpeakers> speakers_;
    std::vector<std::unique_ptr<AudioSink>> sinks_;
    std::vector<bool> sinkFailureReported_;
    std::vector<AudioSource*> active_;    // sources with voices
    std::vector<AudioVoice> retiring_;    // stopped this frame, to fade out in its block
    std::vector<AudioListener*> listeners_;  // in the order they became active; the first is heard
    std::vector<std::uint64_t> reportedClips_;
    std::vector<float> block_, speakerBlock_;
    std::int64_t carry_ = 0;  // 1/1024ths of a frame not yet mixed
    std::int64_t frames_ = 0, rendered_ = 0, clipped_ = 0;
    float peak_ = 0;
    bool paused_ = false;
    bool listenerMuted_ = false;
};

}  // namespace Kestrel::Engine
