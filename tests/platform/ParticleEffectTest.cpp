// Particle effects: bursts live their lifetime at their world point, a seeded run
// draws the same particles again, and no effect touches the game's random source.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ParticleEffect.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

// An emitter object with one effect of the kind, moved away after a burst.
struct Emitter {
  explicit Emitter(Engine& e, const char* kind) {
    GameObject* go = e.world().CreateObject("Fx");
    fx = go->AddComponent<ParticleEffect>();
    fx->kind = kind;
    fx->lifetime = 0.5f;
    fx->burstCount = 12;
  }
  std::vector<ParticleEffect::Particle> Particles() const {
    std::vector<ParticleEffect::Particle> out;
    fx->CollectParticles(out, 10000);
    return out;
  }
  ParticleEffect* fx;
};

// The particles an effect shows 0.2 s after one burst, in a fresh engine of a seed.
std::vector<ParticleEffect::Particle> BurstAfter(uint64_t seed, const char* kind) {
  test::TestEngine te(test::TestEngineOptions{seed, "", ""});
  Emitter em(te.engine(), kind);
  em.fx->Burst({1, 0, 2});
  te->RunFrames(12);
  return em.Particles();
}

TEST(ParticleEffect, BurstStaysAtItsPointForItsLifetimeThenGoes) {
  test::TestEngine te;
  Emitter em(te.engine(), "splash");
  em.fx->Burst({10, 0, 10});
  em.fx->transform()->setPosition({-50, 0, -50});  // the emitter walks on
  te->RunFrames(6);
  auto live = em.Particles();
  ASSERT_EQ(live.size(), 12u);
  EXPECT_FALSE(em.fx->isPlaying()) << "a burst is not the stream";
  for (const auto& p : live) {
    EXPECT_NEAR(p.position.x, 10, 3);
    EXPECT_NEAR(p.position.z, 10, 3);
    EXPECT_FALSE(p.glow);
  }
  em.fx->Burst({0, 0, 0}, 5);
  EXPECT_EQ(em.fx->liveBursts(), 2);
  EXPECT_EQ(em.Particles().size(), 17u);
  te->RunFrames(26);  // past the first burst's 0.5 s, not the second's
  EXPECT_EQ(em.fx->liveBursts(), 1);
  EXPECT_EQ(em.Particles().size(), 5u);
  te->RunFrames(10);
  EXPECT_TRUE(em.Particles().empty());
}

TEST(ParticleEffect, PatternsRepeatPerSeedAndDifferBetweenSeeds) {
  for (const char* kind :
       {"brick_pickup", "brick_pave", "splash", "prop_taken", "hurt", "confetti", "generic"}) {
    SCOPED_TRACE(kind);
    auto a = BurstAfter(7, kind), b = BurstAfter(7, kind), c = BurstAfter(8, kind);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(a.size(), c.size());
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].position.x, b[i].position.x);
      EXPECT_EQ(a[i].position.y, b[i].position.y);
      EXPECT_EQ(a[i].color.a, b[i].color.a);
      differs = differs || a[i].position.x != c[i].position.x || a[i].position.y != c[i].position.y;
    }
    EXPECT_TRUE(differs);
  }
}

TEST(ParticleEffect, EffectsNeverDrawFromTheGamesRandomSource) {
  auto next = [](bool withEffects) {
    test::TestEngine te(test::TestEngineOptions{3, "", ""});
    if (withEffects) {
      Emitter em(te.engine(), "speed_flame");
      em.fx->Play();
      for (int i = 0; i < 20; ++i) em.fx->Burst({0, 0, float(i)});
      te->RunFrames(5);
      EXPECT_FALSE(em.Particles().empty());
    }
    return te->random().NextU32();
  };
  EXPECT_EQ(next(true), next(false));
}

}  // namespace
}  // namespace isle
