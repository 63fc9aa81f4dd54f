#pragma once
// Physics layers: index 0 to 31, named in this one table.
#include <string>

namespace isle {

namespace Layers {
inline constexpr int Default = 0;
inline constexpr int UI = 5;
inline constexpr int Role = 6;
inline constexpr int Road = 7;
inline constexpr int PaveBrick = 8;
inline constexpr int ShortCut = 9;
inline constexpr int Hell = 10;
// -1 when the name is not in the table.
int NameToLayer(const std::string& name);
// Empty when the index has no name.
std::string LayerToName(int layer);
// Mask with the bits of the named layers; unknown names are skipped.
unsigned GetMask(std::initializer_list<const char*> names);
}  // namespace Layers

}  // namespace isle
