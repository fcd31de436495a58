/*
 * Forwards a component's lookups and sequence calls to its object and the runtime, so these need
 * gameObject_ set; only the enabled checks cope with null.
 */
#include "platform/runtime/component.h"

#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

Transform& Component::transform() const { return gameObject_->transform(); }
Runtime& Component::runtime() const { return gameObject_->runtime(); }

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before a component is attached, as in its constructor, the flag changes and the runtime is
    // not told.
    if (gameObject_) runtime().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && created_ && gameObject_ && gameObject_->activeInHierarchy();
}

SequenceHandle Component::StartSequence(Sequence sequence) { return runtime().StartSequence(*this, std::move(sequence)); }
void Component::StopSequence(SequenceHandle handle) { runtime().StopSequence(handle); }
void Component::StopAllSequences() { runtime().StopSequencesOf(*this); }

}  // namespace Kestrel::Engine
