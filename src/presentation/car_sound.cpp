/*
 * Copies the car's state into the synthesiser each frame. If the synthesiser, drivetrain or body
 * is missing, the whole frame is skipped rather than sent in part.
 */
#include "presentation/car_sound.h"

#include "vehicle/drivetrain.h"

namespace Kestrel {

namespace {
constexpr float kMsToKph = 3.6f;
}

void CarSound::OnStart() {
    if (res2) res2->set_listener(audioListener);
}

void CarSound::OnFrame() {
    Engine::EngineSoundSynth* synth = res2.get();
    Corvid::Vehicle::Drivetrain* drivetrain = engine.get();
    if (!synth || !drivetrain || !body) return;
    synth->set_engineSpeedLimit(drivetrain->maxRpm);
    synth->set_topSpeedKph(maxSpeedKph);
    synth->set_engineSpeed(drivetrain->rpm());
    // The length carries no direction: 10 m/s backwards also gives 36 km/h.
    synth->set_roadSpeedKph(body->velocity().Length() * kMsToKph);
    synth->set_load(drivetrain->gas());
    synth->set_reversing(drivetrain->gear() == -1);
}

}  // namespace Kestrel
