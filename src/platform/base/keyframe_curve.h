// A key-framed curve: ordered keys of (time, value, in-slope, out-slope), a cubic Hermite segment
// between neighbours, constant beyond the end keys. Engine curves (torque, engine braking) use it
// with engine speed as "time".
#pragma once

#include <initializer_list>
#include <vector>

namespace Kestrel::Engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inSlope = 0;   // slope arriving at this key, value per unit of time
    float outSlope = 0;  // slope leaving it
};

class KeyframeCurve {
public:
    KeyframeCurve() = default;
    // Keys are sorted by time; keys sharing a time keep their given order.
    KeyframeCurve(std::initializer_list<Keyframe> keys);
    explicit KeyframeCurve(std::vector<Keyframe> keys);
    // The straight line from (t0, y0) to (t1, y1): both slopes equal the line's.
    static KeyframeCurve Linear(float t0, float y0, float t1, float y1);

    // Segment from (t0, y0, s0 = out-slope) to (t1, y1, s1 = in-slope), u = (t - t0) / (t1 - t0):
    //   y = h00(u) y0 + h10(u) (t1 - t0) s0 + h01(u) y1 + h11(u) (t1 - t0) s1
    // with the cubic Hermite basis h00 = 2u^3 - 3u^2 + 1, h10 = u^3 - 2u^2 + u, h01 = 3u^2 - 2u^3,
    // h11 = u^3 - u^2. An empty curve is 0 everywhere.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    void AddKey(Keyframe key);

private:
    std::vector<Keyframe> keys_;
};

}  // namespace Kestrel::Engine
