#include "content/road/piece_catalogue.h"

#include <string>
#include <utility>

namespace Kestrel::Content {

namespace {

using T = HighwayContactType;
using D = HighwayDirectionType;

// Bends: gentle enough for 250 km/h and more (R 900 m at 70 m/s asks 0.55 g), each turning the
// road 20-25 degrees over about 400 m, so that the chain of five reaches 2 km ahead.
struct Bend {
    float radius;  // m
    float angle;   // deg
};
constexpr Bend kBends[] = {{900, 30}, {1000, 27}};
constexpr float kStraights[] = {360, 420};  // m
// Long enough for a deck to drop 4 m and swing 11 m across at a gentle slope.
constexpr float kTransitionLength = 440;  // m

// Transitions come straight, left and right, so that one is taken whatever bend the chain wants:
// the road then changes its cross-section every few pieces, also far out where it turns home.
constexpr Bend kTransitionBend{1400, 18};  // m, deg: 440 m, like the straight ones
const std::pair<T, T> kTransitions[] = {
    {T::片側2車線, T::片側3車線},     {T::一方2車線, T::一方3車線},     {T::一方3車線, T::一方4車線},
    {T::片側2車線, T::一方2車線},     {T::片側3車線, T::一方3車線},     {T::片側2車線, T::二層左上2車線},
    {T::二層左上2車線, T::二層上2車線}, {T::片側2車線, T::二層左下2車線}, {T::二層左下2車線, T::二層下2車線},
    // The stacked road's other deck peels off: a way between the two-deck road and the one-way
    // roads that does not go back through the two-way road.
    {T::二層上2車線, T::一方2車線},   {T::二層下2車線, T::一方3車線},
    // Shortcuts that keep a long drive from lingering in one corner of the graph.
    {T::片側3車線, T::一方4車線},     {T::二層左上2車線, T::一方3車線}, {T::二層左下2車線, T::一方2車線},
};

std::string TypeName(T t) { return std::to_string(static_cast<int>(t)); }

}  // namespace

std::vector<RoadPiecePlan> HighwayPieceCatalogue() {
    std::vector<RoadPiecePlan> pieces;
    RoadPiecePlan initial;
    initial.name = kInitialPieceName;
    initial.length = 400;
    pieces.push_back(initial);

    for (int i = 0; i < kHighwayContactTypeCount; ++i) {
        const T type = static_cast<T>(i);
        const std::string name = "Road " + TypeName(type);
        for (int v = 0; v < 2; ++v) {
            const std::string variant(1, static_cast<char>('a' + v));
            RoadPiecePlan straight;
            straight.name = name + " straight " + variant;
            straight.startType = straight.finishType = type;
            straight.length = kStraights[v];
            pieces.push_back(straight);
            for (D bend : {D::left, D::right}) {
                RoadPiecePlan curve;
                curve.name = name + (bend == D::left ? " left " : " right ") + variant;
                curve.startType = curve.finishType = type;
                curve.bend = bend;
                curve.radius = kBends[v].radius;
                curve.angleDegrees = kBends[v].angle;
                pieces.push_back(curve);
            }
        }
    }
    for (const auto& [a, b] : kTransitions)
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}})
            for (D bend : {D::straight, D::left, D::right}) {
                RoadPiecePlan transition;
                transition.name = "Road " + TypeName(from) + ">" + TypeName(to);
                if (bend != D::straight) transition.name += bend == D::left ? " left" : " right";
                transition.startType = from;
                transition.finishType = to;
                transition.bend = bend;
                transition.length = kTransitionLength;
                transition.radius = kTransitionBend.radius;
                transition.angleDegrees = kTransitionBend.angle;
                pieces.push_back(transition);
            }
    return pieces;
}

}  // namespace Kestrel::Content
