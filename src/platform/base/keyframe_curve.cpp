/*
 * Evaluates a piecewise cubic through keys held in time order. The constructor sorts them and
 * AddKey inserts at the sorted place. Evaluate counts on that order for its binary search.
 */
#include "platform/base/keyframe_curve.h"

#include <algorithm>

namespace Kestrel::Engine {

KeyframeCurve::KeyframeCurve(std::initializer_list<Keyframe> keys) : KeyframeCurve(std::vector<Keyframe>(keys)) {}

KeyframeCurve::KeyframeCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

KeyframeCurve KeyframeCurve::Linear(float t0, float y0, float t1, float y1) {
    float slope = t1 != t0 ? (y1 - y0) / (t1 - t0) : 0.0f;
    return KeyframeCurve{{t0, y0, slope, slope}, {t1, y1, slope, slope}};
}

void KeyframeCurve::AddKey(Keyframe key) {
    // Lands after keys of equal time, as the stable sort leaves them.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(at, key);
}

float KeyframeCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (!(time > keys_.front().time)) return keys_.front().value;  // NaN lands here too
    if (time >= keys_.back().time) return keys_.back().value;
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    // The end checks above leave time strictly inside the keys, so next - 1 exists.
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    const float u = (time - a.time) / span;
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = 3 * u2 - 2 * u3, h11 = u3 - u2;
    // Slopes are scaled by span because u runs 0..1: Linear(0, 0, 10, 20) at 5 gives 2.5 + 10 -
    // 2.5 = 10.
    return h00 * a.value + h10 * span * a.outSlope + h01 * b.value + h11 * span * b.inSlope;
}

}  // namespace Kestrel::Engine
