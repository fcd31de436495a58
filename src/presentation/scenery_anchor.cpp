/*
 * Copies the target's x and z after the frame, keeping this object's own y.
 */
#include "presentation/scenery_anchor.h"

namespace Kestrel {

void SceneryAnchor::OnAfterFrame() {
    if (!target) return;
    const Engine::Vec3 p = target->transform().position();
    Engine::Vec3 here = transform().position();
    transform().set_position({p.x, here.y, p.z});
}

}  // namespace Kestrel
