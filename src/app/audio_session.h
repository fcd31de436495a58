// The sound of one run of the game: where the mix goes, and the WAV file of --audio-out.
//
// In the window the mix plays on the sound card (without one, the service says so in one line and
// the game runs silent). Headless nothing is heard: the mix is made only for a WAV file, through
// the loopback device in step with the simulated time, so the same seed and inputs give the same
// file. The file is opened (created or truncated) before the run starts, so that a path that
// cannot be written stops the run before anything happens, and Finish() completes it at the end
// of the run, however the run ended (its last frame, --frames, --max-seconds, a quit, a signal).
#pragma once

#include <memory>
#include <string>

namespace Kestrel::Engine {
class Runtime;
class WavWriter;
}  // namespace Kestrel::Engine

namespace Kestrel::App {

class AudioSession {
public:
    // Opens `wavPath` for writing (empty: no file). Null after one line on stderr when it cannot.
    static std::unique_ptr<AudioSession> Open(const std::string& wavPath);
    ~AudioSession();
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    // Gives the runtime its sound: the sound card when `device`, otherwise the mix for the file
    // alone. False after one line on stderr when the file wants a mix this machine cannot make.
    bool Start(Engine::Runtime& runtime, bool device);
    // Completes and closes the file, after the run's last frame (nothing without a file). False
    // after one line on stderr when the file could not be written whole.
    bool Finish();

private:
    AudioSession() = default;

    std::unique_ptr<Engine::WavWriter> file_;  // until Start hands it to the audio service
    Engine::WavWriter* writer_ = nullptr;      // the file, wherever it is kept
};

}  // namespace Kestrel::App
