// Keyboard and input-axis driving: "Vertical" is gas forward and brake back, "Horizontal" steers,
// space is the hand brake, left shift and left control shift up and down. Only one input path may
// be active on a car, as all of them write the same targets every frame.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Corvid::Vehicle {

namespace Engine = Kestrel::Engine;
class CarController;

class PlayerCarInput : public Engine::Component {
public:
    Engine::Ref<CarController> controller;

protected:
    void OnFrame() override;
};

}  // namespace Corvid::Vehicle
