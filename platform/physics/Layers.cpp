/*
 * Maps layer names to their slots in one fixed table and back, and packs them into bit masks.
 */
#include "platform/Layers.h"

#include <array>

namespace isle::Layers {

namespace {
// Slots after the last initializer are null, hence the pointer checks in both lookups.
constexpr std::array<const char*, 32> kNames = {"Default", "",     "",          "",         "",    "UI",
                                                "Role",    "Road", "PaveBrick", "ShortCut", "Hell"};
}

int NameToLayer(const std::string& name) {
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (kNames[i] && name == kNames[i]) return i;
  return -1;
}

std::string LayerToName(int layer) {
  if (layer < 0 || layer >= 32 || !kNames[layer]) return {};
  return kNames[layer];
}

unsigned GetMask(std::initializer_list<const char*> names) {
  unsigned m = 0;
  for (const char* n : names) {
    int l = NameToLayer(n);
    // Unknown names add nothing, as shifting by -1 is undefined; "UI" and "Role" give 32 | 64 =
    // 96.
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

}  // namespace isle::Layers
