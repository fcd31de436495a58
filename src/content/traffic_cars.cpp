#include "content/traffic_cars.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "content/layers.h"
#include "content/look/look_materials.h"
#include "content/look/mesh_object.h"
#include "content/look/traffic_models.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/runtime.h"
#include "traffic/traffic_move.h"
#include "traffic/traffic_path_tracker.h"

namespace Kestrel::Content {

using Engine::Vec3;

namespace {

using Box = OutlineBox;  // m, in the car's frame

struct Kind {
    const char* name;
    float mass;   // kg
    float drag;   // per second: the pace is set every step, this only slows a wreck
    Box lower;    // the body from the sills to the waist
    Box upper;    // cabin, or a lorry's box body
    float cruise;   // m/s on a free road: kinds differ, so that traffic spreads out instead of
                    // running in fixed pairs that block every lane for kilometres
    TrafficStyle style;  // how it is drawn inside its boxes
};

constexpr float kCruiseSpread = 2.5f;  // m/s either side of a kind's pace

// Boxes stand on the road (a traffic car slides on its body; it has no wheels). Masses stay at a
// light lorry's and below: the pool drops every car 0.1 m onto the road, and with three times
// gravity that landing's impulse grows with the mass; beyond about 6 t it passes the 20000 of the
// hard-hit rule, and a car back in service for its second time would land as a wreck.
constexpr Kind kKinds[] = {
    {"Hatchback", 1100, 0.05f, {{0, 0.45f, 0}, {1.7f, 0.9f, 4.0f}}, {{0, 1.2f, -0.3f}, {1.55f, 0.6f, 2.4f}}, 24.0f, TrafficStyle::Hatchback},
    {"Saloon", 1450, 0.05f, {{0, 0.45f, 0}, {1.8f, 0.9f, 4.7f}}, {{0, 1.15f, -0.2f}, {1.6f, 0.5f, 2.6f}}, 27.0f, TrafficStyle::Saloon},
    {"Van", 2100, 0.05f, {{0, 0.5f, 0}, {1.9f, 1.0f, 5.0f}}, {{0, 1.5f, -0.3f}, {1.85f, 1.0f, 4.2f}}, 22.0f, TrafficStyle::Van},
    {"Lorry", 3500, 0.05f, {{0, 0.7f, 0}, {2.5f, 1.4f, 8.5f}}, {{0, 2.4f, -0.8f}, {2.45f, 2.0f, 6.6f}}, 19.0f, TrafficStyle::Lorry},
};

// Meshes per kind, built on first use and shared by every copy.
const TrafficModel& ModelOf(const Kind& kind) {
    static TrafficModel models[std::size(kKinds)];
    TrafficModel& m = models[&kind - kKinds];
    if (!m.paint) m = BuildTrafficModel(kind.style, kind.lower, kind.upper);
    return m;
}

// The drawn car, on child objects without colliders; each copy gets a body colour of its own.
void AddLook(Engine::Scene& scene, Engine::GameObject& car, const Kind& kind) {
    const TrafficModel& model = ModelOf(kind);
    const auto& paints = TrafficPaintMaterials();
    const int pick = scene.runtime().random().RangeInclusive(0, static_cast<int>(paints.size()) - 1);
    AddMeshObject(scene, car, "Body", model.paint, paints[static_cast<std::size_t>(pick)]);
    AddMeshObject(scene, car, "Trim", model.trim, TrimMaterial());
    AddMeshObject(scene, car, "Lamps", model.lamps, LampMaterial(), false);
}

Engine::GameObject& BuildCar(Engine::Scene& scene, const Kind& kind) {
    Engine::GameObject& car = scene.CreateObject(std::string("Traffic") + kind.name);
    car.layer = kTrafficLayer;
    Engine::Rigidbody& body = car.AddComponent<Engine::Rigidbody>();
    body.set_mass(kind.mass);
    body.set_drag(kind.drag);
    // One box around the whole car, on the body's own object and centred on its centre of mass:
    // the body then is that box itself, far cheaper against the road's compound pieces than a
    // compound of two (the largest single cost of a full road). The two boxes stay the car's
    // outline for its model.
    const float bottom = std::min(kind.lower.center.y - kind.lower.size.y / 2, kind.upper.center.y - kind.upper.size.y / 2);
    const float top = std::max(kind.lower.center.y + kind.lower.size.y / 2, kind.upper.center.y + kind.upper.size.y / 2);
    Engine::BoxCollider& box = car.AddComponent<Engine::BoxCollider>();
    box.set_center({0, (bottom + top) / 2, 0});
    box.set_size({std::max(kind.lower.size.x, kind.upper.size.x), top - bottom, std::max(kind.lower.size.z, kind.upper.size.z)});
    car.AddComponent<Corvid::Traffic::TrafficPathTracker>();
    TrafficMove& move = car.AddComponent<TrafficMove>();
    // No lowered centre of mass: it would put the box off the mass frame and back into a compound.
    // A car in service is held upright by its behaviour; only a wreck tumbles more readily.
    move.centerOfMassOffset = {0, 0, 0};
    move.inertiaTensorMultiplier = {1, 1, 1};
    // Each copy of a kind keeps a pace of its own around the kind's.
    move.maxSpeed = kind.cruise + scene.runtime().random().Range(-kCruiseSpread, kCruiseSpread);
    AddLook(scene, car, kind);
    return car;
}

}  // namespace

std::vector<Engine::Template> TrafficCarTemplates() {
    std::vector<Engine::Template> templates;
    for (const Kind& kind : kKinds)
        templates.emplace_back([&kind](Engine::Scene& scene) -> Engine::GameObject& { return BuildCar(scene, kind); });
    return templates;
}

}  // namespace Kestrel::Content
