// The player car's distance measure for the session. Checkpoints (a later part of the road) do
// the measuring; until they exist, whoever measures sets the distance.
#pragma once

#include "platform/runtime/component.h"

namespace Kestrel {

class Player : public Engine::Component {
public:
    // Metres driven in this drive, from checkpoint to checkpoint.
    float totalDistance() const { return totalDistance_; }
    void set_totalDistance(float metres) { totalDistance_ = metres; }
    // While false, passing a checkpoint adds nothing to the distance or to the mileage.
    bool measuringDistance() const { return measuringDistance_; }
    void set_measuringDistance(bool measuring) { measuringDistance_ = measuring; }

private:
    float totalDistance_ = 0;
    bool measuringDistance_ = false;
};

}  // namespace Kestrel
