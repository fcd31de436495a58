// Timed sequences: C++20 coroutines that the runtime resumes once per frame, after a wait in game
// seconds, after a physics step, or when a nested sequence has ended.
//
//   Sequence Countdown() {
//       co_await Wait(1.0f);        // game seconds (stands still while the time scale is 0)
//       co_await NextFrame();
//       co_await NextPhysicsStep();
//       co_await OtherSequence();   // runs the nested sequence to its end
//   }
//
// A sequence does nothing until it is started by a component (Component::StartSequence) or awaited
// by a running sequence. Nested sequences are resumed by the scheduler, not by each other, so long
// chains neither recurse nor depend on tail calls (g++ 12 does not guarantee symmetric transfer).
// Coroutine inputs are taken by value; do not write capturing coroutine lambdas.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace Kestrel::Engine {

struct SequenceTask;

class [[nodiscard]] Sequence {
public:
    struct promise_type {
        std::coroutine_handle<promise_type> parent;  // the sequence awaiting this one, if any
        SequenceTask* task = nullptr;                // the top-level task this frame runs in
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Sequence() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    // Awaiting a sequence from another: run it at once; suspend only if it has to wait.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    bool await_suspend(Handle awaiting);
    void await_resume();

private:
    friend class Runtime;
    explicit Sequence(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// What a suspended task waits for.
enum class WaitKind { None, Frame, Seconds, PhysicsStep };

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time; resumes in the first frame whose game time reaches the mark.
inline WaitSeconds Wait(float seconds) { return {seconds}; }
// Resumes in the next frame, after the frame hooks.
inline WaitFrame NextFrame() { return {}; }
// Resumes after the next physics step.
inline WaitPhysicsStep NextPhysicsStep() { return {}; }

// Identifies a started sequence so that its owner can stop it.
struct SequenceHandle {
    std::uint64_t id = 0;
    bool operator==(const SequenceHandle&) const = default;
};

}  // namespace Kestrel::Engine
