// The road's cross-section at a connector, per contact type, and its blend along a transition.
//
// Piece frame: x to the right of the direction of travel, y up, z forward; the connector sits on
// the reference line, which is the centre of the player's first (leftmost, slow) lane, at the
// player's deck surface. Traffic keeps to the left, so the oncoming carriageway lies to the right.
// The player's deck is at the connector's height on every type, so the road never climbs: the
// decks differ only in where the *other* carriageway runs.
//
//   type            player's carriageway     other carriageway (runs against the piece)
//   片側2車線       2 lanes, x 0..3.5        2 lanes beside it, x 11.0..14.5, same level (2 m median)
//   片側3車線       3 lanes, x 0..7.0        3 lanes beside it, x 14.5..21.5, same level
//   一方2/3/4車線   2/3/4 lanes from x 0     none
//   二層左上2車線   2 lanes (upper left)     staggered: beside it as on 片側2車線 (x 11.0..14.5), 4 m lower
//   二層左下2車線   2 lanes (lower left)     staggered: beside it as on 片側2車線, 4 m higher
//   二層上2車線     2 lanes (upper deck)     stacked: right under the player's, 8 m lower
//   二層下2車線     2 lanes (lower deck)     stacked: right over the player's, 8 m higher
//
// Lanes are 3.5 m, shoulders 1 m, rails 1 m thick on both sides of every carriageway. The staggered
// types are the way onto and off the stacked road: from 片側2車線 the other carriageway drops (or
// rises) 4 m, then swings under (or over) the player's.
#pragma once

#include <vector>

#include "highway/highway_types.h"

namespace Kestrel::Content {

inline constexpr float kLaneWidth = 3.5f;      // m: expressway lane standard
inline constexpr float kShoulderWidth = 1.0f;  // m between the outer lane line and the rail
inline constexpr float kRailThickness = 1.0f;  // m: thick, a car moves 2.2 m a step at 110 m/s
inline constexpr float kStaggerHeight = 4.0f;  // m between the decks where they run side by side
inline constexpr float kStackHeight = 8.0f;    // m between stacked decks: clearance over a lorry

// One carriageway: lanes side by side, all running one way.
struct Carriageway {
    float lane0X = 0;   // m, centre of its first lane (its leftmost, seen in its own direction)
    int lanes = 2;
    int direction = 1;  // +1 with the piece, -1 against it
    float deckY = 0;    // m, surface height above the connector

    float LaneX(float k) const { return lane0X + direction * kLaneWidth * k; }
    // Inner faces of its rails.
    float MinX() const;
    float MaxX() const;
};

// [0] is the player's carriageway; [1], if present, the other one.
struct CrossSection {
    std::vector<Carriageway> carriageways;
};

CrossSection CrossSectionOf(HighwayContactType type);

// A carriageway part-way along a piece: lane positions blended from its start to its finish.
// Lanes that exist at one end only merge into their neighbour at the other end; a carriageway
// that exists at one end only swings away from the road there (`diverging`).
struct CarriagewayAt {
    std::vector<float> laneX;  // m, lane centres in the carriageway's own lane order
    int direction = 1;
    float deckY = 0;
    float minX = 0, maxX = 0;  // m, rails' inner faces
};

class CrossSectionBlend {
public:
    CrossSectionBlend(HighwayContactType start, HighwayContactType finish);
    int carriagewayCount() const { return static_cast<int>(start_.size()); }
    int laneCount(int carriageway) const;
    // t from 0 (start) to 1 (finish).
    CarriagewayAt At(int carriageway, float t) const;
    // The carriageway exists at the start (finish) end; a diverging one ends at the other.
    bool presentAtStart(int c) const { return presentStart_[c]; }
    bool presentAtFinish(int c) const { return presentFinish_[c]; }

private:
    std::vector<Carriageway> start_, finish_;
    std::vector<bool> presentStart_, presentFinish_;
};

}  // namespace Kestrel::Content
