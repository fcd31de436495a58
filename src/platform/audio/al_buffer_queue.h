// Inside the audio service: the AL buffers queued on a streaming source, oldest first, with the
// frames each holds. A fixed ring, so that queueing a block never allocates: a stream holds a
// handful (the margin, this frame's block, a splice), far below the capacity.
#pragma once

#include <array>
#include <cassert>
#include <utility>

namespace Kestrel::Engine {

class AlBufferQueue {
public:
    static constexpr int kCapacity = 32;

    bool empty() const { return count_ == 0; }
    bool full() const { return count_ == kCapacity; }
    int size() const { return count_; }
    long frames() const { return frames_; }

    void Push(unsigned buffer, int frames) {
        assert(!full() && "check full() before queueing: the ring holds kCapacity buffers");
        slots_[static_cast<std::size_t>((head_ + count_) % kCapacity)] = {buffer, frames};
        ++count_;
        frames_ += frames;
    }
    std::pair<unsigned, int> Pop() {
        assert(!empty() && "nothing queued to pop");
        const auto slot = slots_[static_cast<std::size_t>(head_)];
        head_ = (head_ + 1) % kCapacity;
        --count_;
        frames_ -= slot.second;
        return slot;
    }
    template <class F> void ForEach(F&& f) const {
        for (int i = 0; i < count_; ++i) f(slots_[static_cast<std::size_t>((head_ + i) % kCapacity)].first);
    }
    void Clear() { head_ = count_ = 0, frames_ = 0; }

private:
    std::array<std::pair<unsigned, int>, kCapacity> slots_{};
    int head_ = 0, count_ = 0;
    long frames_ = 0;
};

}  // namespace Kestrel::Engine
