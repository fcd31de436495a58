// Gives the two pedal buttons a pressed look while their pedal targets are held, whoever set them.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/object.h"

namespace Kestrel::Engine { class DropShadow; }
namespace Corvid::Vehicle { class CarController; }

namespace Kestrel {

class InputStateShadow : public Engine::Component {
public:
    bool show = false;  // set by the session while the player drives
    Engine::Ref<Corvid::Vehicle::CarController> controller;
    Engine::Ref<Engine::DropShadow> gas;    // effect on the gas button's graphic
    Engine::Ref<Engine::DropShadow> brake;  // effect on the brake button's graphic

protected:
    void OnStart() override;
    void OnFrame() override;
};

}  // namespace Kestrel
