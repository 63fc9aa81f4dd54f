#pragma once
// The subtractive generator (Knuth, as in Numerical Recipes' ran3) behind the order
// of levels 6 and up. All arithmetic is signed 32-bit with wrap-around, so the same
// seed yields the same sequence everywhere.
#include <array>
#include <cstdint>

namespace isle {

class SeededRandom {
 public:
  explicit SeededRandom(int32_t seed);
  // Next value, 0 <= r < 2147483647.
  int32_t Next();

 private:
  static constexpr int32_t MBIG = 2147483647;
  static constexpr int32_t MSEED = 161803398;
  std::array<int32_t, 56> seedArray_{};  // element 0 unused
  int32_t inext_ = 0;
  int32_t inextp_ = 21;
};

}  // namespace isle
