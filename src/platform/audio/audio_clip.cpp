/*
 * Brings a buffer, a shared buffer or a generator into one resolved description that callers read
 * by reference. The two eager factories check and adopt their content at once; a lazy clip keeps
 * its maker until Resolve runs it or collects the future that Prepare started. Content has to pass
 * Problem before Adopt stores it, and a failure leaves an empty description with an error. Once
 * resolved_ is set, data_ and content_ no longer change, which is what lets Resolve hand out a
 * reference that outlives its lock.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace Kestrel::Engine {

namespace {

// Starts at 1, so no clip gets id 0 unless the count wraps; atomic so clips built on different
// threads get distinct ids.
std::atomic<std::uint64_t> nextClipId{1};

// Empty when the content is usable, otherwise why not.
std::string BufferProblem(const SampleBuffer& buffer) {
    if (buffer.channels != 1 && buffer.channels != 2) return "a clip has 1 or 2 channels, not " + std::to_string(buffer.channels);
    if (buffer.sampleRate <= 0) return "a clip's sample rate must be positive";
    // The channel check above must come first, or this could divide by 0. Seven stereo samples
    // leave 1 over and are refused; no samples at all pass.
    if (buffer.samples.size() % static_cast<std::size_t>(buffer.channels) != 0) return "the samples are not a whole number of frames";
    return {};
}

std::string Problem(const AudioClip::Content& content) {
    if (const auto* buffer = std::get_if<SampleBuffer>(&content)) return BufferProblem(*buffer);
    if (const auto* shared = std::get_if<std::shared_ptr<const SampleBuffer>>(&content))
        return *shared ? BufferProblem(**shared) : "the buffer is null";
    const auto& generator = std::get<std::unique_ptr<SampleGenerator>>(content);
    if (!generator) return "the generator is null";
    const int channels = generator->channels();
    if (channels != 1 && channels != 2) return "a generator has 1 or 2 channels, not " + std::to_string(channels);
    if (generator->sampleRate() <= 0) return "a generator's sample rate must be positive";
    if (generator->lengthFrames() < 0) return "a generator's length cannot be negative";
    return {};
}

bool Playable(float s) { return std::isfinite(s) && s <= 1.0f && s >= -1.0f; }

// Not-finite values become silence, not the nearest limit: infinity gives 0 while 1.5 gives 1.
void MakePlayable(SampleBuffer& buffer) {
    for (float& s : buffer.samples)
        if (!std::isfinite(s)) s = 0.0f;
        else if (s > 1.0f) s = 1.0f;
        else if (s < -1.0f) s = -1.0f;
}

}  // namespace

AudioClip::AudioClip(std::string name, Maker make) : name_(std::move(name)), id_(nextClipId++), make_(std::move(make)) {}

AudioClip::~AudioClip() {
    // A background make still running holds no reference to the clip; its future's destructor
    // waits for it, so nothing outlives what it writes to.
}

std::shared_ptr<AudioClip> AudioClip::FromBuffer(std::string name, SampleBuffer buffer) {
    Content content = std::move(buffer);
    // The name is moved only after this check, because the message still needs it.
    if (std::string problem = Problem(content); !problem.empty())
        throw std::invalid_argument("audio clip '" + name + "': " + problem);
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), nullptr));
    // Nobody else can hold the clip yet; the lock only meets Adopt's requirement.
    std::lock_guard lock(clip->mutex_);
    clip->Adopt(std::move(content));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromGenerator(std::string name, std::unique_ptr<SampleGenerator> generator) {
    Content content = std::move(generator);
    if (std::string problem = Problem(content); !problem.empty())
        throw std::invalid_argument("audio clip '" + name + "': " + problem);
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), nullptr));
    std::lock_guard lock(clip->mutex_);
    clip->Adopt(std::move(content));
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Lazy(std::string name, Maker make) {
    if (!make) throw std::invalid_argument("audio clip '" + name + "': a lazy clip needs a function that makes it");
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(make)));
}

void AudioClip::Prepare() {
    std::lock_guard lock(mutex_);
    if (resolved_ || pending_.valid() || !make_) return;
    // The maker runs outside the mutex, and anything it throws is kept in the future until Resolve
    // calls get().
    pending_ = std::async(std::launch::async, std::move(make_));
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly for the
    // test above.
    make_ = nullptr;
}

bool AudioClip::isReady() const {
    std::lock_guard lock(mutex_);
    // A lazy clip that was never prepared stays not ready until its first use.
    return resolved_ ||
           (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
}

double AudioClip::length() const {
    const Data& d = Resolve();
    return d.sampleRate > 0 ? static_cast<double>(d.frames) / d.sampleRate : 0.0;
}

const AudioClip::Data& AudioClip::Resolve() const {
    // Held while the content is made, so a second caller waits and then finds it resolved. For the
    // same reason a maker must not query its own clip: it would wait for itself.
    std::lock_guard lock(mutex_);
    if (resolved_) return data_;
    Content made;
    try {
        if (pending_.valid()) {
            made = pending_.get();
        } else {
            Maker make = std::move(make_);
            make_ = nullptr;
            made = make();
        }
    } catch (const std::exception& e) {
        // A failure counts as resolved too: the maker is not tried again, and the default Data has
        // 0 frames, so the clip is empty.
        resolved_ = true;
        data_ = Data{};
        data_.error = "audio clip '" + name_ + "' could not be made: " + e.what();
        return data_;
    }
    if (std::string problem = Problem(made); !problem.empty()) {
        resolved_ = true;
        data_ = Data{};
        data_.error = "audio clip '" + name_ + "': " + problem;
        return data_;
    }
    Adopt(std::move(made));
    return data_;
}

void AudioClip::Adopt(Content content) const {
    content_ = std::move(content);
    data_ = Data{};
    // Samples the mixer cannot take whole (NaN, infinities, beyond full scale) are made safe once
    // here rather than checked on every play; a shared buffer that needs it is copied first.
    if (auto* shared = std::get_if<std::shared_ptr<const SampleBuffer>>(&content_)) {
        if (!std::all_of((*shared)->samples.begin(), (*shared)->samples.end(), Playable)) {
            // The copy is finished before the assignment, which destroys the shared pointer that
            // `shared` points at.
            SampleBuffer copy = **shared;
            content_ = std::move(copy);
        }
    }
    const SampleBuffer* buffer = nullptr;
    if (auto* owned = std::get_if<SampleBuffer>(&content_)) {
        MakePlayable(*owned);
        buffer = owned;
    } else if (auto* shared = std::get_if<std::shared_ptr<const SampleBuffer>>(&content_)) {
        buffer = shared->get();
    }
    if (buffer) {
        data_.channels = buffer->channels;
        data_.sampleRate = buffer->sampleRate;
        data_.frames = buffer->frames();
        // Points into content_, so content_ must not be reassigned while data_ is in use.
        data_.buffer = buffer;
    } else {
        SampleGenerator* generator = std::get<std::unique_ptr<SampleGenerator>>(content_).get();
        data_.channels = generator->channels();
        data_.sampleRate = generator->sampleRate();
        data_.frames = generator->lengthFrames();
        data_.generator = generator;
    }
    resolved_ = true;
}

}  // namespace Kestrel::Engine
