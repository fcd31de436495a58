/*
 * Keeps one count that is also the route index of the next checkpoint, so the neighbours are
 * looked up afresh on each call and only the count changes as checkpoints are entered.
 */
#include "routing/tracker.h"

#include <stdexcept>

#include "platform/runtime/transform.h"

namespace Corvid::Routing {

void Tracker::set_route(Route* route) {
    _route = route;
    numOfPassed_ = 0;
}

Checkpoint* Tracker::next() const { return _route ? _route->GetCheckpoint(numOfPassed_) : nullptr; }

Checkpoint* Tracker::prev() const { return _route ? _route->GetCheckpoint(numOfPassed_ - 1) : nullptr; }

float Tracker::distanceToNext() const {
    Checkpoint* c = next();
    if (!c) throw std::logic_error("Tracker::distanceToNext: no next checkpoint");
    return c->Distance(transform().position());
}

float Tracker::distanceFromPrev() const {
    Checkpoint* c = prev();
    if (!c) throw std::logic_error("Tracker::distanceFromPrev: no previous checkpoint");
    return c->Distance(transform().position());
}

void Tracker::OnCheckpoint(Checkpoint& checkpoint) {
    // Both against the state before the change.
    Checkpoint* n = next();
    Checkpoint* p = prev();
    // With 2 passed, entering index 2 makes the count 3; entering it again finds it as the
    // previous one and returns to 2. Other checkpoints leave the count alone.
    if (&checkpoint == n)
        ++numOfPassed_;
    else if (&checkpoint == p)
        --numOfPassed_;
}

}  // namespace Corvid::Routing
