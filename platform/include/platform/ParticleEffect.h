#pragma once
// A particle effect on an object: played and stopped by the game, drawn by the
// window as small glowing billboards. Headless only the playing state and the
// bursts' records are kept. Particles are computed from the time since Play (or
// since a burst), so the same frame always looks the same.
//
// Two uses: a stream that follows the object while it plays (Play, Stop), and
// one-shot bursts left at a world point (Burst), which live their lifetime there
// whatever the object does next. Streams glow (their colour is added to the
// picture); bursts are painted over it, so they read on a bright floor too. Particle patterns come from the
// engine's cosmetic random source, never from the game's own, so a seeded run repeats its looks and effects
// never change what the game draws from its source.
//
// Kinds preset the look:
//   streams: "speed_flame" (orange flames trailing behind, for the speed shoes),
//            "brick_buff" (green sparks circling, for the extra bricks);
//   bursts:  "brick_pickup" (sparks jumping up), "brick_pave" (a dust ring on the
//            ground), "splash" (droplets thrown up that fall back), "prop_taken"
//            (a ring of stars widening), "hurt" (red stars flying off), "confetti"
//            (coloured pieces thrown up, fluttering down);
//   "generic" uses the fields as given (a fountain as a stream, a ball as a burst).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class ParticleEffect : public Component {
 public:
  ISLE_TYPE(ParticleEffect)
  void Reflect(FieldVisitor& v) override;

  std::string kind = "generic";
  Color color{1, 0.6f, 0.1f, 1};  // start colour; fades out over the lifetime
  float size = 0.25f;             // metres, billboard width at birth
  float rate = 30;                // particles per second
  float lifetime = 0.6f;          // seconds each particle lives
  float speed = 1.5f;             // metres per second away from the emitter
  float radius = 0.3f;            // metres, spread of birth positions
  Vector3 offset;                 // local position of the emitter
  bool playOnAwake = false;       // starts playing when created
  bool loop = true;               // false: stops by itself after `duration`
  float duration = 1;             // seconds, for effects that do not loop
  int burstCount = 16;            // particles of one burst

  // One live particle, as drawn.
  struct Particle {
    Vector3 position;
    float size = 0;
    Color color;
    bool glow = true;  // added onto the picture (streams); false: painted over it (bursts)
  };

  void Play();
  void Stop();
  bool isPlaying() const;
  // Game seconds since the last Play (the window's particle clock).
  float playTime() const;

  // A one-shot burst of burstCount particles (count > 0 overrides) at a world point,
  // in the colour the effect has now.
  void Burst(Vector3 at, int count = 0);
  // Bursts still alive.
  int liveBursts() const;
  // Seconds since the newest burst (a very large number when there was none).
  float sinceLastBurst() const;

  // Appends the live particles (the stream while playing, then every live burst) to
  // out, stopping once out holds max.
  void CollectParticles(std::vector<Particle>& out, size_t max) const;

 protected:
  void OnAttached() override;

 private:
  struct BurstRecord {
    double start = 0;
    Vector3 at;
    Color color;
    uint32_t seed = 0;
    int count = 0;
  };
  void CollectStream(std::vector<Particle>& out, size_t max) const;
  void CollectBurst(const BurstRecord& b, std::vector<Particle>& out, size_t max) const;

  bool playing_ = false;
  double startTime_ = 0;
  uint32_t seed_ = 0;
  std::vector<BurstRecord> bursts_;
};

}  // namespace isle
