/*
 * Opens a loopback device and context, measures the gain a centred mono source needs, then lends
 * out source and buffer names and renders on request. Names are made on demand and go back to a
 * free list for reuse, while a second list keeps those the destructor must delete. The pool
 * methods act on whichever context is current, so MakeCurrent has to come before them; Render
 * addresses the device directly.
 */
#include "platform/audio/al_mixer.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <algorithm>
#include <vector>

#include "platform/audio/sample_generator.h"

namespace Kestrel::Engine {

namespace {

// Sources asked of the library. 1.19 splits them into mono and stereo counts; both kinds of clip
// can sit on either kind of name, so the split only has to add up.
constexpr int kMonoSources = 224, kStereoSources = 32;
constexpr int kMaxSources = kMonoSources + kStereoSources;

ALCdevice* Device(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* Context(void* c) { return static_cast<ALCcontext*>(c); }

}  // namespace

// Each failure closes what was opened before it, since the mixer that would own the device and
// context exists only once both are made.
std::unique_ptr<AlMixer> AlMixer::Create(std::string& error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "the OpenAL library cannot render without a device (no ALC_SOFT_loopback)";
        return nullptr;
    }
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) {
        error = "OpenAL's loopback device could not be opened";
        return nullptr;
    }
    if (!alcIsRenderFormatSupportedSOFT(device, kAudioSampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        error = "OpenAL cannot render 48 kHz stereo float";
        return nullptr;
    }
    // Key and value pairs, ended by the single 0.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,     ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,            kAudioSampleRate,
                                 ALC_MONO_SOURCES,         kMonoSources,
                                 ALC_STEREO_SOURCES,       kStereoSources,
                                 ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        error = "OpenAL could not make a context on its loopback device";
        return nullptr;
    }
    std::unique_ptr<AlMixer> mixer(new AlMixer());
    mixer->device_ = device;
    mixer->context_ = context;
    // The AL calls below, Calibrate's included, act on the current context.
    mixer->MakeCurrent();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alDopplerFactor(0.0f);  // the camera rides with the car: a shift would only be jitter
    mixer->Calibrate();
    return mixer;
}

// Order matters: AL refuses to delete a buffer still attached to a source, so sources are stopped,
// detached and deleted first. The context is then made non-current before it is destroyed, and the
// device closes last.
AlMixer::~AlMixer() {
    MakeCurrent();
    for (ALuint s : allSources_) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
    }
    if (!allSources_.empty()) alDeleteSources(static_cast<ALsizei>(allSources_.size()), allSources_.data());
    if (!allBuffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(allBuffers_.size()), allBuffers_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Context(context_));
    alcCloseDevice(Device(device_));
}

void AlMixer::MakeCurrent() const {
    if (alcGetCurrentContext() != Context(context_)) alcMakeContextCurrent(Context(context_));
}

unsigned AlMixer::AcquireSource() {
    if (freeSources_.empty()) {
        if (sourcesMade_ >= kMaxSources) return 0;
        ALuint s = 0;
        // Clears any older error, so that the check below sees only what alGenSources raised.
        alGetError();
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR || s == 0) {
            sourcesMade_ = kMaxSources;  // the library has no more: stop asking
            return 0;
        }
        ++sourcesMade_;
        allSources_.push_back(s);
        freeSources_.push_back(s);
    }
    const ALuint s = freeSources_.back();
    freeSources_.pop_back();
    // These settings are written on every hand-out because a reused name keeps what its last user
    // set.
    alSourcef(s, AL_MAX_GAIN, 16.0f);  // room for the flat-mono lift and groups above 0 dB
    alSourcef(s, AL_GAIN, 1.0f);
    alSourcef(s, AL_PITCH, 1.0f);
    alSourcei(s, AL_LOOPING, AL_FALSE);
    return s;
}

void AlMixer::ReleaseSource(unsigned source) {
    if (source == 0) return;
    // The stop comes first: AL rejects a change of AL_BUFFER on a playing source.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);  // also empties a stream's queue
    freeSources_.push_back(source);
}

unsigned AlMixer::AcquireBuffer() {
    if (!freeBuffers_.empty()) {
        const ALuint b = freeBuffers_.back();
        freeBuffers_.pop_back();
        return b;
    }
    ALuint b = 0;
    alGetError();
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR || b == 0) return 0;
    allBuffers_.push_back(b);
    return b;
}

void AlMixer::ReleaseBuffer(unsigned buffer) {
    if (buffer != 0) freeBuffers_.push_back(buffer);
}

// The free list is not searched, so the buffer must be one the caller still holds; a name already
// released would be handed out again after its deletion.
void AlMixer::DeleteBuffer(unsigned buffer) {
    ALuint b = buffer;
    if (b == 0) return;
    alDeleteBuffers(1, &b);
    std::erase(allBuffers_, b);
}

// `out` needs room for two floats per frame, so 256 frames fill 512.
void AlMixer::Render(float* out, int frames) {
    if (frames > 0) alcRenderSamplesSOFT(Device(device_), out, frames);
}

void AlMixer::Calibrate() {
    // A constant mono buffer at the listener, rendered twice (the first block may still fade).
    constexpr int kFrames = 256;
    constexpr float kLevel = 0.5f;
    std::vector<float> mono(kFrames, kLevel), out(2 * kFrames);
    const ALuint buffer = AcquireBuffer();
    const ALuint source = AcquireSource();
    // Without both names the gain stays at 1.
    if (buffer == 0 || source == 0) return;
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, mono.data(), kFrames * sizeof(float), kAudioSampleRate);
    // Relative to the listener, at zero offset and with no roll-off, so distance takes nothing off
    // the measured level.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(source, AL_LOOPING, AL_TRUE);
    alSourcePlay(source);
    Render(out.data(), kFrames);
    // Overwrites the first block, so only the second is measured.
    Render(out.data(), kFrames);
    // The source goes first, which detaches the buffer before its name can be reused.
    ReleaseSource(source);
    ReleaseBuffer(buffer);
    // Averages left and right of the last frame, out[510] and out[511], where a fade has had the
    // longest time to settle.
    const float heard = 0.5f * (std::fabs(out[2 * (kFrames - 1)]) + std::fabs(out[2 * (kFrames - 1) + 1]));
    // A heard level of 0.354 gives 0.5 / 0.354, about 1.41. At 0.05 or below the gain stays at 1,
    // which keeps near silence from producing a huge factor or a division by zero.
    if (heard > 0.05f) flatMonoGain_ = kLevel / heard;
    Render(out.data(), kFrames);  // let the stopped source leave the mix
}

}  // namespace Kestrel::Engine
