/*
 * Produces random numbers with a xoshiro128** generator whose four state words are filled from a
 * 64-bit seed by SplitMix64. Each draw advances the state, so the same seed and the same calls in
 * the same order repeat the sequence. The free functions draw from the current engine's source and
 * so share its sequence.
 */
#include "platform/Random.h"

#include "platform/Engine.h"

namespace isle {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void RandomSource::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would yield zeros forever.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t RandomSource::NextU32() {
  uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

float RandomSource::Value() {
  // 24 random bits over [0, 2^24], so both ends are reachable.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

int RandomSource::Range(int a, int b) {
  // An empty or reversed range gives a and consumes no draw.
  if (b <= a) return a;
  // Widened first, because b - a can overflow an int.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Multiply and shift scale the draw onto the span: with span 10, 0x80000000 gives 5 and the
  // largest draw gives 9, so b itself is never returned.
  return static_cast<int>(a + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

float RandomSource::Range(float a, float b) { return a + (b - a) * Value(); }

namespace Random {
float Value() { return Engine::Current().random().Value(); }
int Range(int a, int b) { return Engine::Current().random().Range(a, b); }
float Range(float a, float b) { return Engine::Current().random().Range(a, b); }
}  // namespace Random

}  // namespace isle
