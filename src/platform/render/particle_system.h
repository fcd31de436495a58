// A simple CPU particle system on its object: particles are born at the object's position (within
// a small sphere), fly with a start velocity along the object's forward axis spread by a cone,
// fall with gravity, shrink and fade, and die at the end of their lifetime. Stop() ends emission
// while live particles finish. Drawn by the renderer as camera-facing quads with `material`.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/math.h"
#include "platform/render/material.h"
#include "platform/runtime/component.h"

namespace Kestrel::Engine {

class ParticleSystem : public Component {
public:
    struct Particle {
        Vec3 position, velocity;
        float age = 0, lifetime = 1, size = 0.1f;
        Color color{1, 1, 1, 1};
    };

    ParticleSystem() { ListWhileEnabled<ParticleSystem>(); }

    std::shared_ptr<Material> material;
    bool playOnAwake = false;
    float emissionRate = 50;        // particles per second while playing
    float startLifetime = 0.5f;     // s
    float startSpeed = 5;           // m/s along the object's forward axis
    float spreadAngle = 25;         // degrees of the emission cone's half angle
    float startSize = 0.08f;        // m
    float endSizeFactor = 0.3f;     // size at death as a share of the start size
    Color startColor{1, 0.8f, 0.3f, 1};
    Color endColor{1, 0.3f, 0.1f, 0};
    float gravityModifier = 1;      // share of the world's gravity
    float emitRadius = 0.05f;       // m
    std::int32_t maxParticles = 500;

    void Play();
    void Stop();  // emission ends; live particles finish their lives
    void Emit(std::int32_t count);
    bool isPlaying() const { return playing_; }   // emitting
    bool isAlive() const { return playing_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    std::int32_t particleCount() const { return static_cast<std::int32_t>(particles_.size()); }

protected:
    void OnEnable() override;
    void OnFrame() override;

private:
    bool playing_ = false;
    float emitDebt_ = 0;
    std::vector<Particle> particles_;
};

}  // namespace Kestrel::Engine
