// Counts how many checkpoints of a route its object has passed: forward through the next one,
// back through the previous one.
#pragma once

#include <cstdint>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"
#include "routing/checkpoint.h"
#include "routing/route.h"

namespace Corvid::Routing {

class Tracker : public Engine::Component {
public:
    Route* route() const { return _route.get(); }
    // A new route starts the count afresh.
    void set_route(Route* route);
    int32_t numOfPassed() const { return numOfPassed_; }
    void set_numOfPassed(int32_t n) { numOfPassed_ = n; }

    // The route's checkpoint at numOfPassed, and the one before it; null when there is none.
    Checkpoint* next() const;
    Checkpoint* prev() const;
    // Signed distances of the tracker's position; negative while before the checkpoint. Throw
    // std::logic_error when the checkpoint does not exist.
    float distanceToNext() const;
    float distanceFromPrev() const;

    // Called by a checkpoint this object has entered.
    void OnCheckpoint(Checkpoint& checkpoint);

private:
    Engine::Ref<Route> _route;
    int32_t numOfPassed_ = 0;
};

}  // namespace Corvid::Routing
