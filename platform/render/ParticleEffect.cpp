/*
 * Produces particles for continuous streams and one-off bursts without simulating them. Nothing is
 * stored per particle: position, size and colour are worked out anew from the clock, a seed and
 * the particle's number, so repeated calls at one time give the same picture. Play and Stop
 * control the stream, while Burst adds records that live on independently of it. CollectParticles
 * turns both into a list, with the kind's name choosing the motion.
 */
#include "platform/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Reflect.h"

namespace isle {

ISLE_COMPONENT(ParticleEffect)

namespace {
constexpr float kTwoPi = 6.2831853f;
constexpr size_t kMaxBursts = 24;  // older bursts give way to newer ones

double Now() { return Engine::HasCurrent() ? Engine::Current().time() : 0.0; }

// A fresh pattern seed from the cosmetic source (a fixed one without an engine).
uint32_t CosmeticSeed() { return Engine::HasCurrent() ? Engine::Current().cosmeticRandom().NextU32() : 1u; }

// Scatters neighbouring inputs, so consecutive seeds give unrelated-looking values. The shifts and
// odd multipliers can each be undone, so different inputs never collide.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
// Takes 24 bits, which a float holds exactly, so the result is at least 0 and always below 1.
float Rand01(uint32_t seed) { return (Hash(seed) & 0xffffff) / float(0x1000000); }

// Bright confetti colours, picked per piece.
const Color kConfetti[] = {{1.0f, 0.3f, 0.3f, 1}, {1.0f, 0.85f, 0.2f, 1}, {0.3f, 0.9f, 0.4f, 1},
                           {0.3f, 0.6f, 1.0f, 1}, {0.9f, 0.4f, 1.0f, 1},  {1.0f, 0.6f, 0.2f, 1}};

// The kinds' looks: streams set their rate, bursts their count (0: left as it is).
struct Preset {
  const char* kind;
  Color color;
  float size, lifetime, speed, radius, rate;
  int burstCount;
};
const Preset kPresets[] = {
    {"speed_flame", {1.0f, 0.55f, 0.1f, 1}, 0.3f, 0.45f, 2.0f, 0.25f, 40, 0},
    {"brick_buff", {0.35f, 1.0f, 0.4f, 1}, 0.2f, 0.9f, 1.2f, 0.6f, 25, 0},
    {"brick_pickup", {1.0f, 0.72f, 0.1f, 1}, 0.32f, 0.5f, 3.5f, 0.25f, 0, 12},
    {"brick_pave", {0.85f, 0.75f, 0.6f, 0.7f}, 0.45f, 0.55f, 1.8f, 0.4f, 0, 10},
    {"splash", {0.93f, 0.97f, 1.0f, 1}, 0.55f, 1.0f, 7.0f, 0.6f, 0, 45},
    {"prop_taken", {1.0f, 1.0f, 0.6f, 1}, 0.4f, 0.7f, 3.0f, 0.5f, 0, 16},
    {"hurt", {1.0f, 0.25f, 0.2f, 1}, 0.4f, 0.7f, 3.5f, 0.3f, 0, 14},
    {"confetti", {1, 1, 1, 1}, 0.35f, 2.2f, 7.0f, 1.0f, 0, 90},
};
}  // namespace

void ParticleEffect::Reflect(FieldVisitor& v) {
  std::string before = kind;
  v.Field("kind", kind);
  if (kind != before) {
    // Presets first; explicit fields below may still adjust them.
    for (const Preset& p : kPresets) {
      if (kind != p.kind) continue;
      color = p.color;
      size = p.size, lifetime = p.lifetime, speed = p.speed, radius = p.radius;
      // Switching from speed_flame to splash sets burstCount to 45 but leaves rate at 40, unless
      // the rate field below changes it.
      if (p.rate > 0) rate = p.rate;
      if (p.burstCount > 0) burstCount = p.burstCount;
    }
  }
  v.Field("color", color);
  v.Field("size", size);
  v.Field("rate", rate);
  v.Field("lifetime", lifetime);
  v.Field("speed", speed);
  v.Field("radius", radius);
  v.Field("offset", offset);
  v.Field("playOnAwake", playOnAwake);
  v.Field("loop", loop);
  v.Field("duration", duration);
  v.Field("burstCount", burstCount);
}

void ParticleEffect::OnAttached() {
  seed_ = CosmeticSeed();
  if (playOnAwake) Play();
}

void ParticleEffect::Play() {
  playing_ = true;
  startTime_ = Now();
}

// Stream particles still in flight vanish at once, since CollectParticles skips the stream; bursts
// play on.
void ParticleEffect::Stop() { playing_ = false; }

bool ParticleEffect::isPlaying() const {
  if (!playing_) return false;
  // A stream that does not loop counts as playing until its last particles have died: duration 2
  // and lifetime 0.5 give 2.5 seconds.
  return loop || playTime() < duration + lifetime;
}

float ParticleEffect::playTime() const { return static_cast<float>(Now() - startTime_); }

void ParticleEffect::Burst(Vector3 at, int count) {
  const double now = Now();
  const float life = std::max(lifetime, 0.01f);
  std::erase_if(bursts_, [&](const BurstRecord& b) { return now - b.start > life; });
  // Records are added at the back, so the front one is the oldest.
  if (bursts_.size() >= kMaxBursts) bursts_.erase(bursts_.begin());
  const int n = std::clamp(count > 0 ? count : burstCount, 1, 500);
  // The colour is kept as it is now, but kind, size, speed and lifetime are read when drawing, so
  // changing those alters bursts already under way.
  bursts_.push_back({now, at, color, CosmeticSeed(), n});
}

int ParticleEffect::liveBursts() const {
  const double now = Now();
  const float life = std::max(lifetime, 0.01f);
  return static_cast<int>(std::count_if(bursts_.begin(), bursts_.end(),
                                        [&](const BurstRecord& b) { return now - b.start <= life; }));
}

float ParticleEffect::sinceLastBurst() const {
  // No burst on record reads as very long ago, so a test for a recent one fails.
  if (bursts_.empty()) return 1e9f;
  return static_cast<float>(Now() - bursts_.back().start);
}

void ParticleEffect::CollectParticles(std::vector<Particle>& out, size_t max) const {
  // max limits the whole of out, including what it already held. The stream is served first, then
  // bursts from oldest to newest.
  if (isPlaying()) CollectStream(out, max);
  for (const BurstRecord& b : bursts_) CollectBurst(b, out, max);
}

void ParticleEffect::CollectStream(std::vector<Particle>& out, size_t max) const {
  const Transform& t = *transform();
  const Vector3 origin = t.TransformPoint(offset);
  const Vector3 fwd = t.forward(), right = t.right();
  const float time = playTime();
  const float r = std::clamp(rate, 0.0f, 500.0f);
  const float life = std::max(lifetime, 0.01f);
  if (r <= 0) return;
  // Particle k is born at k / r, so the living ones form a range of numbers. At rate 40, lifetime
  // 0.45 and time 1.01 that is 23 to 40, 18 particles.
  const auto first = static_cast<long long>(std::floor((time - life) * r)) + 1;
  const auto last = static_cast<long long>(std::floor(time * r));
  const uint32_t seed = Hash(seed_);
  for (long long k = std::max(0LL, first); k <= last && out.size() < max; ++k) {
    const float born = k / r;
    // Later numbers are born later still, so the loop can end here.
    if (!loop && born > duration) break;
    const float age = time - born, u = age / life;
    // Three seeds per particle, hence the step of 3. They depend on k and not on the time, so a
    // particle keeps its random values from frame to frame.
    const auto ks = static_cast<uint32_t>(k) * 3u + seed;
    const float r1 = Rand01(ks), r2 = Rand01(ks + 1), r3 = Rand01(ks + 2);
    Vector3 p;
    float s = size;
    if (kind == "speed_flame") {
      // Flames trail backwards from the feet and curl up.
      Vector3 side = right * ((r1 - 0.5f) * 2 * radius);
      p = origin + side - fwd * (speed * age) + Vector3::up() * (0.1f + 1.2f * age + r2 * 0.1f);
      s *= 1.0f - 0.6f * u;
    } else if (kind == "brick_buff") {
      // Sparks circling the racer while they rise.
      float a = r1 * kTwoPi + age * 4.0f;
      float rad = radius * (0.7f + 0.3f * r2);
      p = origin + Vector3{std::cos(a) * rad, speed * age + r3 * 0.3f, std::sin(a) * rad};
      s *= 1.0f - 0.5f * u;
    } else {
      float a = r1 * kTwoPi;
      Vector3 dir = Vector3{std::cos(a) * r2 * 0.6f, 1.0f, std::sin(a) * r2 * 0.6f}.normalized();
      p = origin + Vector3{(r1 - 0.5f) * radius, 0, (r3 - 0.5f) * radius} + dir * (speed * age);
      s *= 1.0f - 0.5f * u;
    }
    out.push_back({p, s, {color.r, color.g, color.b, color.a * (1.0f - u)}, true});
  }
}

void ParticleEffect::CollectBurst(const BurstRecord& b, std::vector<Particle>& out, size_t max) const {
  const float life = std::max(lifetime, 0.01f);
  const float age = static_cast<float>(Now() - b.start);
  // Expired records stay in the list until the next Burst clears them, so they are skipped here.
  if (age < 0 || age > life) return;
  const float u = age / life;
  for (int k = 0; k < b.count && out.size() < max; ++k) {
    // The step of 4 matches the four values drawn; drawing a fifth would need a larger step to
    // keep pieces from sharing values.
    const uint32_t ks = static_cast<uint32_t>(k) * 4u + Hash(b.seed);
    const float r1 = Rand01(ks), r2 = Rand01(ks + 1), r3 = Rand01(ks + 2), r4 = Rand01(ks + 3);
    // A burst of 45 pieces places them 8 degrees apart.
    const float even = kTwoPi * static_cast<float>(k) / static_cast<float>(b.count);  // evenly round
    Vector3 p;
    float s = size;
    Color c = b.color;
    float fade = 1.0f - u;
    if (kind == "brick_pickup") {
      // Sparks jump up off the basket and fall back.
      const float a = r1 * kTwoPi, h = speed * 0.45f * r2, v = speed * (0.7f + 0.6f * r3);
      // With v = 3.5 a spark peaks after 3.5 / 9 = 0.39 seconds, about 0.68 up, then starts to
      // fall.
      p = b.at + Vector3{std::cos(a) * (radius * r4 + h * age), v * age - 4.5f * age * age,
                         std::sin(a) * (radius * r4 + h * age)};
      s *= 1.0f - 0.7f * u;
    } else if (kind == "brick_pave") {
      // A puff of dust widens along the ground round the new brick.
      const float a = even + r1 * 0.5f, reach = radius + speed * (0.6f + 0.4f * r2) * age * (1.0f - 0.5f * u);
      // The factor 1 - 0.5 * u in reach brings the spreading smoothly to a halt just as the puff's
      // life ends.
      p = b.at + Vector3{std::cos(a) * reach, 0.05f + 0.5f * age * (0.5f + r3), std::sin(a) * reach};
      s *= 0.6f + 0.9f * u;
      fade = (1.0f - u) * (1.0f - u);
    } else if (kind == "splash") {
      // Droplets thrown up in a crown, falling back under gravity; a third of them
      // stay low as a ring of foam.
      const float a = even + r1 * 0.4f;
      // Of 45 pieces, 15 become foam and 30 droplets; taking every third keeps the foam evenly
      // spread round the ring.
      if (k % 3 == 0) {
        const float reach = radius + speed * 0.35f * age * (1.0f - 0.5f * u);
        p = b.at + Vector3{std::cos(a) * reach, 0.1f, std::sin(a) * reach};
        s *= 1.2f + 0.6f * u;
      } else {
        const float h = speed * (0.15f + 0.2f * r2), v = speed * (0.55f + 0.45f * r3);
        p = b.at + Vector3{std::cos(a) * (radius + h * age), v * age - 6.0f * age * age,
                           std::sin(a) * (radius + h * age)};
        s *= 1.0f - 0.5f * u;
        c = {c.r * 0.75f, c.g * 0.9f, c.b, c.a};  // droplets a shade bluer than the foam
      }
    } else if (kind == "prop_taken") {
      // A ring of stars widens and rises round the racer.
      const float a = even + age * 3.0f, reach = radius + speed * age * (1.0f - 0.4f * u);
      p = b.at + Vector3{std::cos(a) * reach, speed * 0.4f * age + 0.2f * r2, std::sin(a) * reach};
      s *= 1.0f - 0.4f * u;
    } else if (kind == "hurt") {
      // Stars fly off round the head, hot at first, then red.
      const float a = even + r1 * 0.5f, h = speed * (0.6f + 0.5f * r2), v = speed * 0.5f * r3;
      p = b.at + Vector3{std::cos(a) * h * age, v * age - 3.0f * age * age, std::sin(a) * h * age};
      // Starts at 1, which makes the star white, and reaches 0 after a third of its life, leaving
      // the burst's own colour.
      const float hot = std::max(0.0f, 1.0f - 3.0f * u);
      c = {c.r + (1 - c.r) * hot, c.g + (1 - c.g) * hot, c.b + (1 - c.b) * hot, c.a};
      s *= 1.0f - 0.5f * u;
    } else if (kind == "confetti") {
      // Pieces shot up, then fluttering down slowly with a sway.
      const float a = r1 * kTwoPi, h = speed * 0.35f * r2, v = speed * (0.6f + 0.5f * r3);
      const float fall = std::min(age, 0.6f);  // the air slows them after the throw
      // The first two terms slow the climb to a stop at 0.6 seconds, 0.3 * v up; the last then
      // sinks it at 1.2 per second. For v = 5.95 the top is 1.785, and by 2.2 seconds the piece is
      // 0.135 below its start.
      const float climb = v * fall - 0.5f * (v / 0.6f) * fall * fall - 1.2f * std::max(0.0f, age - 0.6f);
      const float sway = 0.25f * std::sin(age * 7.0f + r4 * kTwoPi);
      p = b.at + Vector3{std::cos(a) * (radius * r4 + h * fall) + sway, climb,
                         std::sin(a) * (radius * r4 + h * fall) - sway};
      // r4 stays below 1, so the product truncates to 0 to 5. The palette replaces the burst's
      // colour, alpha included.
      c = kConfetti[static_cast<int>(r4 * 6) % 6];
      s *= 0.6f + 0.4f * std::fabs(std::sin(age * 9.0f + r1 * kTwoPi));  // pieces turning over
      // Full strength for the first 70% of life, then a straight fade: at u = 0.85 half is left.
      fade = u < 0.7f ? 1.0f : (1.0f - u) / 0.3f;
    } else {
      // A ball of particles flying out.
      const float a = r1 * kTwoPi, z = 2 * r2 - 1, ring = std::sqrt(std::max(0.0f, 1 - z * z));
      // An even z with a matching ring radius spreads directions uniformly over the sphere;
      // picking two even angles would crowd the poles. The max keeps rounding from handing sqrt a
      // negative number.
      const Vector3 dir{std::cos(a) * ring, z, std::sin(a) * ring};
      p = b.at + dir * (radius * r3 + speed * age);
      s *= 1.0f - 0.5f * u;
    }
    // Painted discs are fuller than glowing ones: their alpha passes 1 in the middle.
    out.push_back({p, s, {c.r, c.g, c.b, c.a * fade * 1.8f}, false});
  }
}

}  // namespace isle
