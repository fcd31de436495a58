// A trigger across the road marking a cross-section and the direction of travel through it;
// measures signed distances along that direction.
#pragma once

#include "platform/base/math.h"
#include "platform/runtime/component.h"

namespace Corvid::Routing {

namespace Engine = Kestrel::Engine;

class Checkpoint : public Engine::Component {
public:
    Engine::Vec3 position() const;
    Engine::Vec3 direction() const;  // unit, the direction of travel
    // Signed distance of `point` beyond the checkpoint; negative before it.
    float Distance(Engine::Vec3 point) const;

protected:
    void OnTriggerBegin(Engine::Collider& other) override;
};

}  // namespace Corvid::Routing
