// Owns every traffic car of a game scene: a fixed pool made at start, cars put into service on
// lanes of the road in use (never near the player, never into a crowd) and taken back when far,
// off the road's height, or wrecked and out of sight.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/game_object.h"
#include "platform/runtime/scene.h"
#include "traffic/traffic_path.h"

namespace Kestrel {

class HighwayPooling;

class TrafficPooling : public Engine::Component {
public:
    std::vector<Engine::Template> vehicles;  // car templates
    Engine::Ref<Engine::GameObject> player;
    float maxDistance = 1000.0f;     // m: cars farther from the player are retired
    float maxDeadDistance = 600.0f;  // m: wrecks farther than this are retired
    float farYDistance = 30.0f;      // m of height difference to the player
    int32_t poolSize = 100;
    int32_t maxVehicle = 40;
    float trafficSpawnMinInterval = 2.0f;   // s
    float trafficSpawnMaxInterval = 10.0f;  // s
    int32_t trafficSpawnMin = 1;
    int32_t trafficSpawnMax = 4;
    Engine::Ref<HighwayPooling> highwayPooling;

    std::vector<Engine::Ref<Engine::GameObject>> spawnList;   // in service, oldest first
    std::vector<Engine::Ref<Engine::GameObject>> availables;  // in the pool, inactive
    float trafficTimer = 0;  // s until the next timer request

    // A staged spawn of up to maxCount attempts over `paths`; returns at once.
    void SpawnTrafficWithDelay(std::vector<Engine::Ref<Corvid::Traffic::TrafficPath>> paths, int32_t maxCount);
    // A staged spawn over the lanes of every piece in use, read afresh at each attempt.
    void SpawnTraffic(int32_t maxCount);
    // One attempt on `path` at the fraction `progress` of its length.
    void SpawnTraffic(Corvid::Traffic::TrafficPath& path, float progress);
    void ClearTraffic(Engine::GameObject& traffic);

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    void Retire(std::vector<Engine::Ref<Engine::GameObject>>::iterator car);
    bool layersCached_ = false;
    int trafficMask_ = 0;
};

}  // namespace Kestrel
