// A run of checkpoints between a start and a finish checkpoint, with its length along them.
#pragma once

#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"
#include "routing/checkpoint.h"

namespace Corvid::Routing {

class Path : public Engine::Component {
public:
    Engine::Ref<Checkpoint> start;
    Engine::Ref<Checkpoint> finish;

    // The checkpoints between start and finish, in order (start and finish not included).
    const std::vector<Engine::Ref<Checkpoint>>& checkpoints() const { return _checkpoints; }
    // Metres, as of the last CalculateLength.
    float length() const { return _length; }

    void SetStartAndFinish(Checkpoint* startCheckpoint, Checkpoint* finishCheckpoint);
    void AddCheckpoint(Checkpoint& checkpoint);
    // Reverses the listed checkpoints; start and finish stay as they are.
    void Reverse();
    // Straight-line sum over start, the listed checkpoints and finish.
    void CalculateLength();

private:
    std::vector<Engine::Ref<Checkpoint>> _checkpoints;
    float _length = 0;
};

}  // namespace Corvid::Routing
