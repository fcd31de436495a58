// Inside the audio service: the sound card. The mix is rendered once, on the loopback mixer, in
// step with the game's frames; this plays each frame's block on a real OpenAL device through one
// stereo stream. So what the speakers play is exactly what a WAV file or a test gets, sample for
// sample, and no source is mixed twice.
//
// The cost is latency: a frame's sound is heard about `latency` after the frame (60 ms by
// default), the queue that rides out uneven frame times. The device's clock and the frame clock
// drift apart by a few parts in ten thousand; the stream's play rate follows the queue's fill by a
// few tenths of a percent (inaudible) instead of dropping or repeating samples.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/al_buffer_queue.h"

namespace Kestrel::Engine {

class AlSpeakers {
public:
    // `deviceName` empty for the system's default. Null with `error` set when no device opens;
    // the library's and ALSA's own complaints about it are kept off stderr.
    static std::unique_ptr<AlSpeakers> Open(const std::string& deviceName, double latencySeconds, std::string& error);
    ~AlSpeakers();
    AlSpeakers(const AlSpeakers&) = delete;
    AlSpeakers& operator=(const AlSpeakers&) = delete;

    // Queues one frame's mix, interleaved stereo at kAudioSampleRate. Leaves this device's
    // context current.
    void Play(const float* interleaved, int frames);

    double queuedSeconds() const;
    int underruns() const { return underruns_; }

private:
    AlSpeakers() = default;
    void Unqueue(bool all);
    void Queue(const float* interleaved, int frames);
    void QueueSilence(int frames);

    void* device_ = nullptr;   // ALCdevice*
    void* context_ = nullptr;  // ALCcontext*
    unsigned source_ = 0;
    AlBufferQueue queued_;
    std::vector<unsigned> freeBuffers_;
    std::vector<float> silence_;
    int targetFrames_ = 0;
    double smoothedAhead_ = 0;
    float pitch_ = 1.0f;
    bool started_ = false;
    int underruns_ = 0;
};

}  // namespace Kestrel::Engine
