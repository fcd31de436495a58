// Inside the audio service: OpenAL Soft's loopback device, which mixes every source of a runtime
// on the calling thread, for exactly as many frames as it is asked (48 kHz, stereo, 32-bit float,
// no output limiter, so the mix is linear and the same inputs give the same samples), and the
// pools of AL source and buffer names the voices draw from. Every call makes this mixer's context
// current first, so several runtimes of one process each keep their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Kestrel::Engine {

class AlMixer {
public:
    // Null with `error` set when the library cannot render without a device.
    static std::unique_ptr<AlMixer> Create(std::string& error);
    ~AlMixer();
    AlMixer(const AlMixer&) = delete;
    AlMixer& operator=(const AlMixer&) = delete;

    void MakeCurrent() const;
    // A source name from the pool, reset to defaults; 0 when the library has no more.
    unsigned AcquireSource();
    // Stops the source, detaches its buffers and returns it to the pool.
    void ReleaseSource(unsigned source);
    unsigned AcquireBuffer();  // 0 when the library has no more
    void ReleaseBuffer(unsigned buffer);
    void DeleteBuffer(unsigned buffer);  // one that no source holds any more

    // Renders `frames` frames of interleaved stereo into `out`.
    void Render(float* out, int frames);

    // What a flat mono source is multiplied by so that it comes out of both channels at its own
    // level (the library pans a mono source at the listener a few dB down; measured at start).
    float flatMonoGain() const { return flatMonoGain_; }

private:
    AlMixer() = default;
    void Calibrate();

    void* device_ = nullptr;   // ALCdevice*
    void* context_ = nullptr;  // ALCcontext*
    std::vector<unsigned> freeSources_, freeBuffers_;
    std::vector<unsigned> allSources_, allBuffers_;  // deleted with the mixer
    int sourcesMade_ = 0;
    float flatMonoGain_ = 1.0f;
};

}  // namespace Kestrel::Engine
