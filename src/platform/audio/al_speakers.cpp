#include "platform/audio/al_speakers.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/sample_generator.h"

namespace Kestrel::Engine {

namespace {

ALCdevice* Device(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* Context(void* c) { return static_cast<ALCcontext*>(c); }

// Largest nudge of the play rate, and how strongly it follows the queue: at twice the target
// fill the stream plays 0.3 % fast (5 cents, below what an ear can tell on a mix), and so on.
constexpr float kMaxRateNudge = 0.003f;
constexpr double kRateGain = 0.003;
// The fill is measured once a frame and jumps by the device's periods; this smooths it over
// about 20 frames.
constexpr double kFillSmoothing = 0.05;
// Beyond this much queued sound (a long stall of the device), start afresh rather than lag.
constexpr double kFlushSeconds = 0.5;

// Sends stderr to /dev/null while it lives: opening a device that is not there makes ALSA and
// OpenAL print a dozen lines of their own, and the game says it once, in its own words.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

std::unique_ptr<AlSpeakers> AlSpeakers::Open(const std::string& deviceName, double latencySeconds, std::string& error) {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    {
        QuietStderr quiet;
        device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
        if (device) {
            // 100 updates a second: the device's own buffering stays near 10 ms.
            const ALCint attributes[] = {ALC_FREQUENCY, kAudioSampleRate, ALC_REFRESH, 100,
                                         ALC_MONO_SOURCES, 1, ALC_STEREO_SOURCES, 1, 0};
            context = alcCreateContext(device, attributes);
        }
    }
    if (!device) {
        error = deviceName.empty() ? "no sound device could be opened" : "the sound device '" + deviceName + "' could not be opened";
        return nullptr;
    }
    if (!context) {
        alcCloseDevice(device);
        error = "the sound device opened but would not play";
        return nullptr;
    }
    std::unique_ptr<AlSpeakers> speakers(new AlSpeakers());
    speakers->device_ = device;
    speakers->context_ = context;
    alcMakeContextCurrent(context);
    ALuint source = 0;
    alGenSources(1, &source);
    speakers->source_ = source;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    speakers->targetFrames_ = std::max(64, static_cast<int>(std::lround(latencySeconds * kAudioSampleRate)));
    speakers->smoothedAhead_ = speakers->targetFrames_;
    return speakers;
}

AlSpeakers::~AlSpeakers() {
    alcMakeContextCurrent(Context(context_));
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    ALuint s = source_;
    alDeleteSources(1, &s);
    queued_.ForEach([this](unsigned buffer) { freeBuffers_.push_back(buffer); });
    if (!freeBuffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(freeBuffers_.size()), freeBuffers_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Context(context_));
    alcCloseDevice(Device(device_));
}

double AlSpeakers::queuedSeconds() const { return smoothedAhead_ / kAudioSampleRate; }

void AlSpeakers::Play(const float* interleaved, int frames) {
    alcMakeContextCurrent(Context(context_));
    Unqueue(false);
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (started_ && state != AL_PLAYING) {
        // The queue ran dry (the game stalled longer than the latency): start again with a cushion.
        ++underruns_;
        started_ = false;
        Unqueue(true);
    }
    if (!started_) QueueSilence(std::max(0, targetFrames_ - static_cast<int>(queued_.frames())));
    Queue(interleaved, frames);
    if (!started_) {
        alSourcePlay(source_);
        started_ = true;
    }

    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    const double ahead = static_cast<double>(queued_.frames() - offset);
    if (ahead > kFlushSeconds * kAudioSampleRate) {
        alSourceStop(source_);
        Unqueue(true);
        started_ = false;
        smoothedAhead_ = targetFrames_;
        return;
    }
    smoothedAhead_ += kFillSmoothing * (ahead - smoothedAhead_);
    const double error = (smoothedAhead_ - targetFrames_) / targetFrames_;
    const float pitch = 1.0f + std::clamp(static_cast<float>(kRateGain * error), -kMaxRateNudge, kMaxRateNudge);
    if (std::fabs(pitch - pitch_) > 1e-4f) {
        pitch_ = pitch;
        alSourcef(source_, AL_PITCH, pitch_);
    }
}

void AlSpeakers::Unqueue(bool all) {
    if (all) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        queued_.ForEach([this](unsigned buffer) { freeBuffers_.push_back(buffer); });
        queued_.Clear();
        return;
    }
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queued_.empty()) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        freeBuffers_.push_back(queued_.Pop().first);
    }
}

void AlSpeakers::Queue(const float* interleaved, int frames) {
    if (frames <= 0 || queued_.full()) return;
    ALuint buffer = 0;
    if (!freeBuffers_.empty()) {
        buffer = freeBuffers_.back();
        freeBuffers_.pop_back();
    } else {
        alGenBuffers(1, &buffer);
    }
    alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, interleaved, frames * 2 * static_cast<ALsizei>(sizeof(float)),
                 kAudioSampleRate);
    alSourceQueueBuffers(source_, 1, &buffer);
    queued_.Push(buffer, frames);
}

void AlSpeakers::QueueSilence(int frames) {
    if (frames <= 0) return;
    silence_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
    Queue(silence_.data(), frames);
}

}  // namespace Kestrel::Engine
