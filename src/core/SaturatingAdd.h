#pragma once
// Sums of saved amounts (the coin balance, the level number, counters) that stop at
// the ends of the 32-bit range instead of wrapping: a store altered from outside may
// hold a value next to the limit, and a wrapped sum would turn a huge balance
// negative or send a player back to level 1.
#include <cstdint>
#include <limits>

namespace isle {

inline int SaturatingAdd(int a, int b) {
  const int64_t sum = static_cast<int64_t>(a) + static_cast<int64_t>(b);
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

}  // namespace isle
