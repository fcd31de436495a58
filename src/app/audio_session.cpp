/*
 * Carries an optional WAV recording through a run: Open creates the writer, Start hands its
 * ownership to the audio service, and Finish closes it through the raw pointer kept here. Finish
 * therefore has to run while the service still holds the writer.
 */
#include "app/audio_session.h"

#include <exception>
#include <iostream>

#include "platform/audio/audio_service.h"
#include "platform/audio/wav_writer.h"
#include "platform/files/file_error.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::App {

std::unique_ptr<AudioSession> AudioSession::Open(const std::string& wavPath) {
    std::unique_ptr<AudioSession> audio(new AudioSession());
    if (wavPath.empty()) return audio;
    try {
        audio->file_ = Engine::WavWriter::Open(wavPath);
    } catch (const std::exception& e) {
        std::cerr << "kestrel: --audio-out: " << e.what() << "\n";
        return nullptr;
    }
    audio->writer_ = audio->file_.get();
    return audio;
}

// Defaulted here because unique_ptr needs the complete WavWriter type to delete it, and the header
// only forward-declares it.
AudioSession::~AudioSession() = default;

bool AudioSession::Start(Engine::Runtime& runtime, bool device) {
    Engine::AudioService& service = Engine::AudioService::Of(runtime);
    if (device) service.Open({.output = Engine::AudioOutput::Device});
    if (!file_) return true;
    try {
        service.AddSink(std::move(file_));
    } catch (const std::exception& e) {
        std::cerr << "kestrel: --audio-out: " << e.what() << "\n";
        // The writer was moved into the failed call and may be destroyed already, so Finish must
        // not reach it.
        writer_ = nullptr;
        return false;
    }
    return true;
}

bool AudioSession::Finish() {
    if (!writer_) return true;
    Engine::WavWriter* writer = writer_;
    // Cleared before Close, so a second Finish does nothing and returns true, even after a failed
    // one.
    writer_ = nullptr;
    try {
        writer->Close();
    } catch (const std::exception& e) {
        std::cerr << "kestrel: --audio-out: " << e.what() << "\n";
        return false;
    }
    return true;
}

}  // namespace Kestrel::App
