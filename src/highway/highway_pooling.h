// The endless road: a chain of pieces taken from a fixed pool, appended ahead of the player and
// retired behind, chosen by contact-type compatibility and a weighted turn rule that bends the road
// back toward the origin once it has run far from it.
#pragma once

#include <cstdint>
#include <vector>

#include "highway/highway_piece.h"
#include "platform/runtime/component.h"
#include "platform/runtime/game_object.h"

namespace Kestrel {

class TrafficPooling;

class HighwayPooling : public Engine::Component {
public:
    Engine::Ref<Engine::GameObject> player;
    Engine::Ref<TrafficPooling> trafficPooling;
    int32_t numOfActivePiece = 4;            // pieces appended after the initial one
    float distanceThreshold = 300.0f;        // m from both ends of the oldest piece before it goes
    Engine::Ref<HighwayPiece> initalPiece;
    float farDistanceFromOrigin = 8000.0f;   // m: from here on, turns toward the origin are preferred
    HighwayDirectionType lastPiece = HighwayDirectionType::straight;
    HighwayDirectionType lastLastPiece = HighwayDirectionType::straight;
    std::vector<Engine::Ref<HighwayPiece>> highwayPieces;  // the pool, filled before the first frame

    // The chain in driving order, oldest first.
    const std::vector<Engine::Ref<HighwayPiece>>& usedPieces() const { return usedHighways_; }

    HighwayDirectionType ChooseRandom(float straightWeight, float leftWeight, float rightWeight);

protected:
    void OnStart() override;
    void OnPhysicsStep() override;
    // Hands the spawner its lanes after an advance (nothing when no spawner is set); virtual so
    // that a test scene can watch the request.
    virtual void RequestTraffic(std::vector<Engine::Ref<Corvid::Traffic::TrafficPath>> paths, int32_t maxCount);

private:
    Engine::Sequence Initialize();
    void NextPhase();
    void Push();
    void Shift();
    bool PastOldestPiece() const;
    std::vector<HighwayPiece*> Candidates(const HighwayPiece& last) const;
    std::vector<Engine::Ref<HighwayPiece>> usedHighways_;
};

}  // namespace Kestrel
