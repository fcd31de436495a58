/*
 * Enabling registers the listener and creates the service if there is none; disabling only looks
 * for an existing one.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_service.h"
#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

void AudioListener::OnEnable() { AudioService::Of(runtime()).AddListener(*this); }

void AudioListener::OnDisable() {
    if (auto* service = runtime().FindService<AudioService>()) service->RemoveListener(*this);
}

}  // namespace Kestrel::Engine
