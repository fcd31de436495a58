// A named piece of sound that sources play: a whole buffer of samples (uploaded to the mixer once,
// on first play), or a generator streamed block by block as it plays. A clip can also be made
// lazily from a function, so that building a scene never waits for its sound to be made; such a
// clip is made on first use, or earlier in the background after Prepare(). Either way the first
// use waits until the content exists, so a run plays the same samples however fast the
// background was.
//
// A buffer can also come shared (the sound library keeps each effect it has made): the clip then
// holds a reference rather than a copy.
//
// Clips are shared (std::shared_ptr) between every source that plays them. A generator clip keeps
// one generator: sources that play it at the same time each ask for their own stretch, which the
// generator takes as seeks.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "platform/audio/sample_generator.h"

namespace Kestrel::Engine {

class AudioClip {
public:
    using Content = std::variant<SampleBuffer, std::shared_ptr<const SampleBuffer>, std::unique_ptr<SampleGenerator>>;
    using Maker = std::function<Content()>;

    // Throw std::invalid_argument when the content is unusable (channels other than 1 or 2, a
    // rate of 0, samples not a whole number of frames, a null buffer or generator).
    static std::shared_ptr<AudioClip> FromBuffer(std::string name, SampleBuffer buffer);
    static std::shared_ptr<AudioClip> FromGenerator(std::string name, std::unique_ptr<SampleGenerator> generator);
    // `make` runs once: on the first use of the clip, or on a background thread after Prepare(),
    // so it must not touch the runtime. If it throws or returns unusable content, the clip is
    // empty (plays nothing) and `error()` says why.
    static std::shared_ptr<AudioClip> Lazy(std::string name, Maker make);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    // Starts making a lazy clip on a background thread now; nothing for a clip that exists.
    void Prepare();
    // True when the content exists (never waits).
    bool isReady() const;

    // The properties below make a lazy clip if needed (or wait for Prepare's thread).
    int channels() const { return Resolve().channels; }
    int frequency() const { return Resolve().sampleRate; }
    std::int64_t frames() const { return Resolve().frames; }
    double length() const;  // seconds
    bool streamed() const { return Resolve().generator != nullptr; }
    bool empty() const { return Resolve().frames <= 0; }
    const std::string& error() const { return Resolve().error; }

    // For the mixer: the resolved content. Exactly one of `buffer` and `generator` is set unless
    // the clip is empty.
    struct Data {
        int channels = 1;
        int sampleRate = kAudioSampleRate;
        std::int64_t frames = 0;
        const SampleBuffer* buffer = nullptr;
        SampleGenerator* generator = nullptr;
        std::string error;
    };
    const Data& data() const { return Resolve(); }
    // A number no other clip of this process has, for the mixer's caches.
    std::uint64_t id() const { return id_; }

private:
    AudioClip(std::string name, Maker make);
    const Data& Resolve() const;
    void Adopt(Content content) const;  // with mutex_ held

    std::string name_;
    std::uint64_t id_;
    mutable std::mutex mutex_;
    mutable Maker make_;
    mutable std::future<Content> pending_;
    mutable bool resolved_ = false;
    mutable Content content_;
    mutable Data data_;
};

}  // namespace Kestrel::Engine
