#include "content/car_effects.h"

#include <memory>

#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "presentation/car_spark.h"
#include "presentation/skidmark.h"

namespace Kestrel::Content {

namespace {

constexpr float kSparkMinSpeed = 5.0f;  // m/s: slower scrapes are silent and dark
constexpr float kSparkDuration = 0.1f;  // s an emitter runs on after its contact
constexpr int kSparkEmitters = 4;       // a contact reports at most four points

std::shared_ptr<Engine::Material> SkidMaterial() {
    static auto m = [] {
        auto material = std::make_shared<Engine::Material>("SkidMark", Engine::Color{0.03f, 0.03f, 0.03f, 0.55f});
        material->transparent = true;
        return material;
    }();
    return m;
}

std::shared_ptr<Engine::Material> SparkMaterial() {
    static auto m = std::make_shared<Engine::Material>("Spark", Engine::Color{1, 0.85f, 0.4f, 1}, Engine::ShaderKind::Particle);
    return m;
}

}  // namespace

void AddCarEffects(Engine::Scene& scene, Engine::GameObject& car) {
    // Marks live in the world, not on the car: a strip stays where it was laid.
    for (Engine::WheelCollider* wheel : car.GetComponentsInChildren<Engine::WheelCollider>(true)) {
        Engine::GameObject& o = scene.CreateObject("Skidmark " + wheel->gameObject().name);
        o.AddComponent<Engine::MeshFilter>();
        auto& renderer = o.AddComponent<Engine::MeshRenderer>();
        renderer.material = SkidMaterial();
        renderer.castShadows = false;
        Skidmark& mark = o.AddComponent<Skidmark>();
        mark.wheelCollider = wheel;
        mark.mark = SkidMaterial();
    }

    CarSpark& spark = car.AddComponent<CarSpark>();
    spark.rigidbody = car.GetComponent<Engine::Rigidbody>();
    spark.minSpeed = kSparkMinSpeed;
    spark.duration = kSparkDuration;
    for (int i = 0; i < kSparkEmitters; ++i) {
        Engine::GameObject& o = scene.CreateObject("Sparks " + std::to_string(i));
        o.transform().SetParent(&car.transform(), false);
        // Thrown backward and up, as from a body dragged forward along a wall.
        o.transform().set_localRotation(Engine::Euler(-30, 180, 0));
        auto& sparks = o.AddComponent<Engine::ParticleSystem>();
        sparks.material = SparkMaterial();
        sparks.emissionRate = 150;
        sparks.startLifetime = 0.35f;
        sparks.startSpeed = 6;
        spark.sparks.emplace_back(&sparks);
    }
}

}  // namespace Kestrel::Content
