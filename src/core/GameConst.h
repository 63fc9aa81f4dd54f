#pragma once
// Constants of the skin and brick collection, and the ids of the three course props.
#include <array>
#include <string_view>

namespace isle {

struct GameConst {
  static constexpr int SkinDefault = 0;  // owned from the start; fallback selection
  static constexpr int SkinTotalCount = 24;
  // Model name of each skin, by index ("character/" + name is its template).
  static constexpr std::array<std::string_view, SkinTotalCount> SkinNames = {
      "aoteman1", "aoteman2", "aoteman3", "bianfuxia1",      "bianfuxia2",      "bianfuxia3",
      "chaoren1", "chaoren2", "chaoren3", "fczlm1",          "fczlm2",          "fczlm3",
      "fczlm4",   "fczlm5",   "fczlm6",   "qingnian1",       "qingnian2",       "qingnian3",
      "sangshi1", "sangshi2", "sangshi3", "shengdanlaoren1", "shengdanlaoren2", "shengdanlaoren3"};
  static constexpr int BrickDefault = 0;  // owned from the start; fallback selection
  static constexpr int BrickTotalCount = 24;

  // Racer speed without a match controller's own values: base speed (world units
  // per second) and the factor off the road while paving.
  static constexpr float RoleVelocity = 10.0f;
  static constexpr float RoleAccFactor = 1.2f;

  static constexpr int PropShoes = 1;
  static constexpr int PropCloud = 2;
  static constexpr int PropBrickBuff = 3;
};

}  // namespace isle
