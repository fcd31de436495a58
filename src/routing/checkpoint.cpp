/*
 * Derives a road cross-section from the object's transform and passes trigger contacts to the
 * Tracker on the other object, ignoring objects without one.
 */
#include "routing/checkpoint.h"

#include "platform/physics/collider.h"
#include "platform/runtime/game_object.h"
#include "routing/tracker.h"

namespace Corvid::Routing {

Engine::Vec3 Checkpoint::position() const { return transform().position(); }

Engine::Vec3 Checkpoint::direction() const { return transform().forward(); }

// Sideways offset adds nothing: facing +z at z = 100, a point 5 to the side at z = 130 gives 30.
float Checkpoint::Distance(Engine::Vec3 point) const { return Engine::Dot(direction(), point - position()); }

void Checkpoint::OnTriggerBegin(Engine::Collider& other) {
    if (Tracker* tracker = other.gameObject().GetComponent<Tracker>()) tracker->OnCheckpoint(*this);
}

}  // namespace Corvid::Routing
