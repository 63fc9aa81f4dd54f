#pragma once
// The engine's one random source: a seeded xoshiro128** generator with its own
// mapping to floats and ranges, so a seed repeats exactly on every standard library.
#include <cstdint>

namespace isle {

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // Uniform in [0, 1].
  float Value();
  // Integer in [a, b); a when b <= a.
  int Range(int a, int b);
  // Float in [a, b].
  float Range(float a, float b);

 private:
  uint32_t s_[4];
};

// The current engine's source, for game code.
namespace Random {
float Value();
int Range(int a, int b);
float Range(float a, float b);
}  // namespace Random

}  // namespace isle
