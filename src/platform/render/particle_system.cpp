// Particles live in world space, so sparks stay where they were thrown while the car drives on.
// Each frame: age and kill, integrate (semi-implicit Euler under gravity), recolour and resize by
// the share of life used, then emit what the emission rate owes (the fraction carries over, so a
// low rate at a high frame rate still emits).
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/runtime.h"
#include "platform/runtime/transform.h"

namespace Kestrel::Engine {
namespace {

// The render library does not link physics; this is the world's gravity it uses as well.
constexpr float kGravity = 9.81f;  // m/s²

Color LerpColor(Color a, Color b, float t) {
    return {LerpUnclamped(a.r, b.r, t), LerpUnclamped(a.g, b.g, t), LerpUnclamped(a.b, b.b, t),
            LerpUnclamped(a.a, b.a, t)};
}

}  // namespace

void ParticleSystem::Play() { playing_ = true; }

void ParticleSystem::Stop() {
    playing_ = false;
    emitDebt_ = 0;
}

void ParticleSystem::Emit(std::int32_t count) {
    if (count <= 0) return;
    Random& random = runtime().random();
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Quat rotation = t.rotation();
    // Uniform over the cone's cap: cos θ uniform in [cos α, 1].
    const float cosSpread = std::cos(Clamp(spreadAngle, 0.0f, 180.0f) * kDeg2Rad);
    const float life = std::max(startLifetime, 1e-3f);
    for (std::int32_t i = 0; i < count && particleCount() < maxParticles; ++i) {
        Vec3 offset;
        do {
            offset = {random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1)};
        } while (offset.LengthSquared() > 1.0f);
        const float cosTheta = random.Range(cosSpread, 1.0f);
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = random.Range(0.0f, 2.0f * kPi);
        const Vec3 dir = rotation * Vec3{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
        Particle p;
        p.position = origin + offset * emitRadius;
        p.velocity = dir * startSpeed;
        p.lifetime = life;
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnFrame() {
    const float dt = runtime().time().deltaTime;
    if (dt <= 0) return;  // paused game time stands the particles still
    const float fall = kGravity * gravityModifier * dt;
    std::erase_if(particles_, [dt](Particle& p) {
        p.age += dt;
        return p.age >= p.lifetime;
    });
    for (Particle& p : particles_) {
        p.velocity.y -= fall;
        p.position += p.velocity * dt;
        const float t = p.age / p.lifetime;
        p.size = startSize * LerpUnclamped(1.0f, endSizeFactor, t);
        p.color = LerpColor(startColor, endColor, t);
    }
    if (playing_) {
        emitDebt_ += std::max(emissionRate, 0.0f) * dt;
        const auto due = static_cast<std::int32_t>(emitDebt_);
        emitDebt_ -= static_cast<float>(due);
        Emit(due);
        // A full system drops what it owes instead of releasing a burst when space frees up.
        if (particleCount() >= maxParticles) emitDebt_ = 0;
    }
}

}  // namespace Kestrel::Engine
