/*
 * Steps a particle system through fixed frames of a bare runtime, without a renderer, and checks
 * how many particles live and how they move and fade. Emission comes either from playing over time
 * or from a direct Emit, and both are held to the same maximum.
 */
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

ParticleSystem& AddSystem(Runtime& rt) {
    GameObject& o = rt.CreateObject("Sparks");
    o.transform().set_position({0, 1, 0});
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.emissionRate = 120;
    ps.startLifetime = 0.5f;
    return ps;
}

TEST(ParticleSystem, PlayEmitsStopLetsTheLiveOnesFinish) {
    Runtime rt;
    ParticleSystem& ps = AddSystem(rt);
    rt.RunFrames(5, kFrame);
    EXPECT_EQ(ps.particleCount(), 0) << "not playing on awake";
    EXPECT_FALSE(ps.isAlive());

    ps.Play();
    rt.RunFrames(6, kFrame);
    const int early = ps.particleCount();
    EXPECT_NEAR(early, 12, 1);  // 120 per second for 0.1 s
    // Now 18 frames, or 0.3 s, have passed. That is less than the 0.5 s lifetime, so nothing has
    // died yet and the count can only have grown.
    rt.RunFrames(12, kFrame);
    EXPECT_GT(ps.particleCount(), early);
    EXPECT_TRUE(ps.isPlaying());

    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.isAlive()) << "live particles finish their lives";
    int last = ps.particleCount();
    ASSERT_GT(last, 0);
    // 40 frames are about 0.67 s, longer than the 0.5 s lifetime, so even a particle born just
    // before Stop is gone at the end.
    for (int i = 0; i < 40; ++i) {
        rt.Frame(kFrame);
        EXPECT_LE(ps.particleCount(), last) << "no new particles after Stop, frame " << i;
        last = ps.particleCount();
    }
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isAlive());
}

TEST(ParticleSystem, ParticlesLeaveInTheConeFallAndFade) {
    Runtime rt;
    ParticleSystem& ps = AddSystem(rt);
    ps.transform().set_rotation(Euler(0, 90, 0));  // forward is +x
    ps.spreadAngle = 10;
    ps.startSpeed = 4;
    ps.gravityModifier = 2;
    ps.startLifetime = 10;
    ps.Emit(200);
    ASSERT_EQ(ps.particleCount(), 200);
    for (const auto& p : ps.particles()) {
        EXPECT_LE(Angle(p.velocity, Vec3::Right()), 10.0f + 1e-3f);
        EXPECT_NEAR(p.velocity.Length(), 4.0f, 1e-4f);
        EXPECT_LE(Distance(p.position, {0, 1, 0}), ps.emitRadius + 1e-6f);
    }
    const float vy = ps.particles()[0].velocity.y;
    rt.RunFrames(30, kFrame);  // 0.5 s
    const auto& p = ps.particles()[0];
    // Twice normal gravity for half a second takes 9.81 off the vertical speed.
    EXPECT_NEAR(p.velocity.y, vy - 9.81f * 2 * 0.5f, 1e-3f);
    EXPECT_NEAR(p.size, ps.startSize * (1 + (ps.endSizeFactor - 1) * 0.05f), 1e-5f);  // 5 % of its life
    EXPECT_LT(p.color.a, ps.startColor.a);

    rt.time().timeScale = 0;
    const Vec3 held = p.position;
    rt.RunFrames(10, kFrame);
    EXPECT_EQ(ps.particles()[0].position, held) << "paused game time stands particles still";
}

TEST(ParticleSystem, NeverExceedsMaxParticles) {
    Runtime rt;
    ParticleSystem& ps = AddSystem(rt);
    ps.maxParticles = 30;
    ps.startLifetime = 5;
    ps.emissionRate = 1000;
    ps.playOnAwake = true;
    // The flag was set after the component was added, so the object is switched off and on to give
    // it an enable that sees it.
    ps.gameObject().SetActive(false);
    ps.gameObject().SetActive(true);  // enabling again starts a play-on-awake system
    EXPECT_TRUE(ps.isPlaying());
    // At 1000 per second, 20 frames would emit about 333, and none die within their 5 s, so only
    // the limit can hold the count at 30.
    rt.RunFrames(20, kFrame);
    EXPECT_EQ(ps.particleCount(), 30);
    ps.Emit(10);
    EXPECT_EQ(ps.particleCount(), 30);
}

}  // namespace
}  // namespace Kestrel::Engine
