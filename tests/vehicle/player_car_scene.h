// The real player car in a runtime of its own, with no ground (tests that need the track use
// Content::TestTrackRun).
#pragma once

#include <memory>

#include "content/layers.h"
#include "content/player_car.h"
#include "platform/runtime/runtime.h"

namespace Corvid::Vehicle::Testing {

struct PlayerCarScene {
    std::unique_ptr<Kestrel::Engine::Runtime> runtime = std::make_unique<Kestrel::Engine::Runtime>();
    Kestrel::Engine::GameObject* car = nullptr;

    PlayerCarScene() {
        runtime->printErrors = false;
        Kestrel::Content::SetUpLayers(*runtime);
        car = &runtime->Instantiate(Kestrel::Content::BuildPlayerCar);
        runtime->Frame(0.0f);  // start hooks, no time
    }
    template <class T> T& Get() const { return *car->GetComponent<T>(); }
    Kestrel::Engine::GameObject& Child(const char* name) const { return car->transform().Find(name)->gameObject(); }
};

}  // namespace Corvid::Vehicle::Testing
