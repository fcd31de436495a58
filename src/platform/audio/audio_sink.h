// Where the rendered mix goes besides the speakers: a WAV file, a test's capture. The mixer hands
// every block it renders, in order, as interleaved stereo floats at kAudioSampleRate; a sample
// beyond -1..1 is what the mix made (the sink decides how to clip it).
#pragma once

#include <span>
#include <string>

namespace Kestrel::Engine {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void Write(std::span<const float> interleavedStereo) = 0;
    // The first failure of this sink (empty while it works). The mixer reports it once.
    virtual const std::string& error() const = 0;
};

}  // namespace Kestrel::Engine
