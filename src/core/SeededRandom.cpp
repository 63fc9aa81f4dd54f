/*
 * Fills a 55-entry table from the seed, then draws each number by subtracting two table entries
 * and storing the result back.
 */
#include "core/SeededRandom.h"

#include <limits>

namespace isle {

namespace {
// Wrapping signed 32-bit subtraction.
int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
}  // namespace

SeededRandom::SeededRandom(int32_t seed) {
  // The lowest 32-bit value has no positive counterpart, so negating it would overflow.
  int32_t s = seed == std::numeric_limits<int32_t>::min() ? MBIG : (seed < 0 ? -seed : seed);
  int32_t mj = Sub(MSEED, s);
  seedArray_[55] = mj;
  int32_t mk = 1;
  for (int i = 1; i < 55; ++i) {
    // 21 and 55 share no factor, so i = 1 to 54 reaches each slot from 1 to 54 once.
    int ii = (21 * i) % 55;
    seedArray_[ii] = mk;
    mk = Sub(mj, mk);
    if (mk < 0) mk = static_cast<int32_t>(static_cast<uint32_t>(mk) + static_cast<uint32_t>(MBIG));
    mj = seedArray_[ii];
  }
  for (int k = 1; k < 5; ++k) {
    for (int i = 1; i < 56; ++i) {
      seedArray_[i] = Sub(seedArray_[i], seedArray_[1 + (i + 30) % 55]);
      if (seedArray_[i] < 0)
        seedArray_[i] =
            static_cast<int32_t>(static_cast<uint32_t>(seedArray_[i]) + static_cast<uint32_t>(MBIG));
    }
  }
  inext_ = 0;
  inextp_ = 21;
}

int32_t SeededRandom::Next() {
  if (++inext_ >= 56) inext_ = 1;
  if (++inextp_ >= 56) inextp_ = 1;
  int32_t r = Sub(seedArray_[inext_], seedArray_[inextp_]);
  // Keeps the upper bound exclusive; the next step lifts negatives into range, -1 becoming
  // 2147483646.
  if (r == MBIG) r = MBIG - 1;
  if (r < 0) r = static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(MBIG));
  seedArray_[inext_] = r;
  return r;
}

}  // namespace isle
