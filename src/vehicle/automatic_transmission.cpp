#include "vehicle/automatic_transmission.h"

#include "platform/runtime/runtime.h"
#include "vehicle/car_controller.h"
#include "vehicle/drivetrain.h"

namespace Kestrel {

void AutomaticTransmission::OnFrame() {
    if (timer > 0) {
        timer -= runtime().time().deltaTime;
        return;
    }
    const int32_t gear = drivetrain->gear();
    if (gear == -1 || gear == 0) return;  // reverse, neutral, or the neutral of a gear change
    const int32_t g = CalculatePreferredGear();
    if (g == gear) return;
    controller->Shift(g);
    timer = responseTime;
}

int32_t AutomaticTransmission::CalculatePreferredGear() const {
    const float r = drivetrain->rpm();
    const float c = drivetrain->currentGearRatio();
    int32_t best = 1;
    float bestScore = 0;
    if (c == 0) return best;  // no forward gear engaged: nothing to scale from
    for (std::size_t i = 0; i < drivetrain->gearRatios.size(); ++i) {
        const float gi = drivetrain->gearRatios[i];
        // The whole engine speed scales, idle offset included.
        const float predicted = r * gi / c;
        const float score = drivetrain->torqueCurve.Evaluate(predicted) * gi / c;
        if (i == 0 || score > bestScore) {
            best = static_cast<int32_t>(i + 1);
            bestScore = score;
        }
    }
    return best;
}

}  // namespace Kestrel
