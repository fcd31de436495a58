#include "content/road/cross_section.h"

#include <algorithm>
#include <cmath>

namespace Kestrel::Content {

namespace {

constexpr float kEdge = kLaneWidth / 2 + kShoulderWidth;  // m from an outer lane centre to the rail
// A carriageway that ends at one end of a transition swings this far aside and down there, off
// the neighbouring pieces' footprint (the widest, 4 lanes, ends at x 14.25).
constexpr float kDivergeX = 14.0f;  // m
constexpr float kDivergeY = -3.0f;  // m

// Other carriageway beside the player's n-lane one, sharing a 2 m median of two rails.
Carriageway Oncoming(int lanes, float deckY) {
    const float medianX = kLaneWidth * (lanes - 1) + kEdge + kRailThickness;
    const float fastLane = medianX + kRailThickness + kEdge;
    return {fastLane + kLaneWidth * (lanes - 1), lanes, -1, deckY};
}

float SmoothStep(float a, float b, float t) {
    const float u = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
    return u * u * (3 - 2 * u);
}

}  // namespace

float Carriageway::MinX() const { return std::min(LaneX(0), LaneX(lanes - 1)) - kEdge; }
float Carriageway::MaxX() const { return std::max(LaneX(0), LaneX(lanes - 1)) + kEdge; }

CrossSection CrossSectionOf(HighwayContactType type) {
    using T = HighwayContactType;
    const auto own = [](int lanes) { return Carriageway{0, lanes, 1, 0}; };
    switch (type) {
        case T::片側2車線: return {{own(2), Oncoming(2, 0)}};
        case T::片側3車線: return {{own(3), Oncoming(3, 0)}};
        case T::一方2車線: return {{own(2)}};
        case T::一方3車線: return {{own(3)}};
        case T::一方4車線: return {{own(4)}};
        case T::二層左上2車線: return {{own(2), Oncoming(2, -kStaggerHeight)}};
        case T::二層左下2車線: return {{own(2), Oncoming(2, kStaggerHeight)}};
        case T::二層上2車線: return {{own(2), Carriageway{kLaneWidth, 2, -1, -kStackHeight}}};
        case T::二層下2車線: return {{own(2), Carriageway{kLaneWidth, 2, -1, kStackHeight}}};
    }
    return {{own(2)}};
}

CrossSectionBlend::CrossSectionBlend(HighwayContactType start, HighwayContactType finish) {
    const CrossSection a = CrossSectionOf(start), b = CrossSectionOf(finish);
    const std::size_t n = std::max(a.carriageways.size(), b.carriageways.size());
    for (std::size_t c = 0; c < n; ++c) {
        const bool inA = c < a.carriageways.size(), inB = c < b.carriageways.size();
        Carriageway s = inA ? a.carriageways[c] : b.carriageways[c];
        Carriageway f = inB ? b.carriageways[c] : a.carriageways[c];
        if (!inA) s.lane0X += kDivergeX, s.deckY += kDivergeY;
        if (!inB) f.lane0X += kDivergeX, f.deckY += kDivergeY;
        start_.push_back(s);
        finish_.push_back(f);
        presentStart_.push_back(inA);
        presentFinish_.push_back(inB);
    }
}

int CrossSectionBlend::laneCount(int c) const { return std::max(start_[c].lanes, finish_[c].lanes); }

CarriagewayAt CrossSectionBlend::At(int c, float t) const {
    const Carriageway& s = start_[c];
    const Carriageway& f = finish_[c];
    // A deck moving apart from the player's changes height before it swings across, one moving
    // closer swings first: it never passes through the player's deck or its traffic.
    const bool heightChanges = s.deckY != f.deckY, sideChanges = s.lane0X != f.lane0X || s.lanes != f.lanes;
    float th = SmoothStep(0.05f, 0.95f, t), tx = th;
    if (heightChanges && sideChanges) {
        const bool apart = std::fabs(f.deckY) > std::fabs(s.deckY);
        th = apart ? SmoothStep(0.05f, 0.5f, t) : SmoothStep(0.5f, 0.95f, t);
        tx = apart ? SmoothStep(0.5f, 0.95f, t) : SmoothStep(0.05f, 0.5f, t);
    }
    CarriagewayAt out;
    out.direction = s.direction;
    out.deckY = s.deckY + (f.deckY - s.deckY) * th;
    const int lanes = laneCount(c);
    for (int k = 0; k < lanes; ++k) {
        const float xs = s.LaneX(static_cast<float>(std::min(k, s.lanes - 1)));
        const float xf = f.LaneX(static_cast<float>(std::min(k, f.lanes - 1)));
        out.laneX.push_back(xs + (xf - xs) * tx);
    }
    const auto [lo, hi] = std::minmax_element(out.laneX.begin(), out.laneX.end());
    out.minX = *lo - kEdge;
    out.maxX = *hi + kEdge;
    return out;
}

}  // namespace Kestrel::Content
