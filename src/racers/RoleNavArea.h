#pragma once
// Navigation area indexes of the course's navigation mesh, as the racers use them.
// An index selects bit number index of a navigation agent's 32-bit area mask:
// AREA_ROAD is bit 31 (the top bit), not a five-bit mask.
#include <cstdint>

namespace isle {

struct RoleNavArea {
  static constexpr int AREA_SHORTCUT = 4;  // shortcut stretches across the water
  static constexpr int AREA_ROAD = 31;     // roads and the lanes across gaps

  // The mask bit of an area index; the index is taken modulo 32.
  static constexpr uint32_t Bit(int area) { return 1u << (static_cast<unsigned>(area) % 32u); }
};

}  // namespace isle
