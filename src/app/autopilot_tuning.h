// The built-in driver's tuning: every number it drives by, in the order of its steps (see
// autopilot_driver.h). Distances in m, speeds in m/s, times in s.
#pragma once

namespace Kestrel::App {

struct AutopilotTuning {
    // Starting
    float titleLookSeconds = 0.5f;    // s on the title before choosing, as a person would look
    int screenWidth = 1080, screenHeight = 1920;  // px: a phone held upright

    // 1. The lane
    float laneSearchSlack = 40.0f;    // m: a lane is near when the car is inside this ellipse slack
    float laneLostDistance = 8.0f;    // m off the followed lane before the nearest one is taken
    float sameDeck = 3.0f;            // m of height that still counts as the same deck
    float alongTheCar = 0.5f;         // cosine: a lane (or its successor) runs within 60° of the car
    float laneEndSlack = 5.0f;        // m before a lane's start or past its end that still count on it
    float seamGap = 3.0f;             // m: lanes of consecutive pieces meet within this
    float seamTwin = 0.5f;            // m: a waypoint this close to the last one is the seam's twin
    int maxLanesAhead = 8;            // lanes followed across seams for the lane line
    float lookAlong = 260.0f;         // m ahead that the lane line reaches (and traffic is looked for)
    float lookBehind = 40.0f;         // m behind the car that it starts

    // 2. Sighting traffic
    float sightingReach = 10.0f;      // m beyond lookAlong that a car may stand from ours, straight
    float sightingOffLine = 12.0f;    // m off the lane line that a car is still sighted
    float defaultCarWidth = 2.0f;     // m: a car's size at least, boxes or not
    float defaultCarLength = 4.5f;    // m
    float halfWidth = 1.0f;           // m: half the player's car, with a little room
    float halfLength = 2.3f;          // m: half the player's car
    float followMargin = 9.0f;        // m of bumper gap kept to a car followed
    float plannedDeceleration = 6.0f; // m/s², well inside the 10 the brakes give

    // 3. Passing
    float laneChangeInterval = 2.5f;  // s between two lane changes
    float passFromLateral = 1.2f;     // m off the lane's middle at most to start a pass
    float neighbourNearest = 2.0f;    // m across to a neighbour lane's line, at least
    float neighbourFarthest = 5.5f;   // m across, at most: one lane over, not two
    float passingGain = 3.0f;         // m/s a neighbour lane must be faster than the lead
    float besideRoom = 0.3f;          // m beside a car in the neighbour lane that counts as in it
    float besideBehind = 12.0f;       // m behind the car that a neighbour-lane car blocks a change
    float besideClosingTime = 2.0f;   // s of its closing speed added to that
    float besideAhead = 4.0f;         // m beyond both half lengths ahead that it blocks one
    float dropBackAlongside = -3.0f;  // m: a blocking car ahead of this (along the lane) is dropped behind
    float dropBackSpeed = 3.0f;       // m/s below that car's speed while dropping behind it

    // 4. Speed
    float trackMargin = 0.2f;         // m added across for cars in the car's own track
    float behindTolerance = -1.0f;    // m: cars from this far behind on count as ahead (leads too)
    float gasBelow = 0.3f;            // m/s under the target that presses the gas
    float brakeAbove = 2.0f;          // m/s over the target that presses the brake

    // 5. Squeezing past wrecks
    float squeezeAfter = 3.0f;        // s of waiting behind wrecks before squeezing past
    float squeezeSpeed = 4.0f;        // m/s through a gap
    float squeezeLookAhead = 5.0f;    // m: steer into the gap within a car's length or two
    float squeezeLook = 35.0f;        // m ahead that standing cars shape the gap
    float squeezeWidth = 2.3f;        // m: a gap the car passes through
    float laneHalfWidth = 1.75f;      // m
    float shoulder = 0.8f;            // m usable beyond the outer lanes' edges
    float noseRoom = 0.7f;            // m between bumpers: nose to nose, no room to turn away
    float noseWidth = 0.95f;          // m beyond a wreck's half width that still faces it
    float standingSpeed = 2.0f;       // m/s: a car slower than this stands

    // 6. Steering
    float lookAheadBase = 8.0f;       // m of pure-pursuit look-ahead at a standstill...
    float lookAheadPerSpeed = 0.7f;   // s: ...plus this much of the speed...
    float lookAheadMin = 12.0f;       // m: ...kept between these
    float lookAheadMax = 45.0f;       // m
    float nearestAim = 0.1f;          // m: an aim point behind the car counts as just ahead
    float fallbackWheelbase = 2.6f;   // m, for a car whose steering does not say
    float fallbackMaxAngle = 30.0f;   // degrees, likewise
    float yawGain = 0.3f;             // steering per rad/s of missing yaw rate
    float yawIntegralGain = 0.8f;     // steering per rad of missing yaw
    float yawIntegralLimit = 0.3f;    // rad of missing yaw remembered at most
    float deadZoneReading = 0.06f;    // g: a tilt reading just above the controls' dead zone

    // 7. Waiting and getting unstuck
    float waitingSpeed = 2.0f;        // m/s: slower than this, with a low target, is waiting
    float waitingTarget = 3.0f;       // m/s: a target below this is being held up
    float movingOnSpeed = 5.0f;       // m/s: faster than this, the wait is over
    float stuckSpeed = 1.0f;          // m/s: slower than this is not moving at all
    float stuckSeconds = 5.0f;        // s at a standstill, meaning to move, before a reset
    float standstillSeconds = 30.0f;  // s at a standstill for any reason before a reset
    float offRoadBrakeSpeed = 0.5f;   // m/s: off the road the car brakes until below this

    // Shifting by swipes
    float shiftPause = 0.6f;          // s between two shifts
    float shiftUpRpm = 0.9f;          // share of maxRpm that shifts up
    float shiftDownRpm = 0.42f;       // share of maxRpm that shifts down
    int swipeFrames = 6;              // a swipe lasts 0.1 s at 60 frames per second
    float swipeLength = 0.3f;         // share of the screen's shorter side
};
inline constexpr AutopilotTuning kAutopilotTuning;

}  // namespace Kestrel::App
