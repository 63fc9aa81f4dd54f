/*
 * Cuts a coin count to whole tenths of a thousand or a million, then prints the tenths as a short
 * decimal.
 */
#include "screens/Util.h"

#include <cmath>

namespace isle {

namespace {
// k tenths as the shortest decimal: "12" for 120, "1.2" for 12 (k >= 0).
std::string Tenths(long long k) {
  std::string whole = std::to_string(k / 10);
  long long tenth = k % 10;
  return tenth == 0 ? whole : whole + "." + std::to_string(tenth);
}
}  // namespace

std::string Util::ShortNum(int num) {
  // Negative numbers leave here too, so Tenths never gets a negative k.
  if (num <= 999) return std::to_string(num);
  if (num <= 999999) {
    // 1250 / 100 = 12.5, cut to 12 tenths: "1.2K".
    float k = std::floor(static_cast<float>(num) / 100.0f);
    return Tenths(static_cast<long long>(k)) + "K";
  }
  float k = std::floor(static_cast<float>(num) / 100000.0f);
  return Tenths(static_cast<long long>(k)) + "M";
}

}  // namespace isle
