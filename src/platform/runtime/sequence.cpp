/*
 * Links a nested sequence to the task of the sequence awaiting it and records on that task the
 * innermost coroutine and what it waits for.
 */
#include "platform/runtime/sequence.h"

#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

bool Sequence::await_suspend(Handle awaiting) {
    auto& p = handle_.promise();
    p.parent = awaiting;
    p.task = awaiting.promise().task;
    p.task->leaf = handle_;
    p.task->wait = WaitKind::None;
    // Parent, task and leaf must be set before this call: the nested body may reach a wait inside
    // it, and Suspend then overwrites the task's wait.
    handle_.resume();
    if (handle_.done()) {  // finished without waiting: carry on inline, no suspension
        p.task->leaf = awaiting;
        return false;
    }
    return true;
}

void Sequence::await_resume() {
    // An exception stored by the nested sequence surfaces here, inside the awaiting one.
    if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

static void Suspend(Sequence::Handle h, WaitKind kind, double seconds) {
    SequenceTask& task = *h.promise().task;
    const Time& t = task.runtime->time();
    task.leaf = h;
    task.wait = kind;
    task.wakeTime = t.time + seconds;
    task.waitStamp = kind == WaitKind::PhysicsStep ? t.physicsStepCount : t.frameCount;
}

void WaitSeconds::await_suspend(Sequence::Handle h) const { Suspend(h, WaitKind::Seconds, seconds); }
void WaitFrame::await_suspend(Sequence::Handle h) const { Suspend(h, WaitKind::Frame, 0); }
void WaitPhysicsStep::await_suspend(Sequence::Handle h) const { Suspend(h, WaitKind::PhysicsStep, 0); }

}  // namespace Kestrel::Engine
