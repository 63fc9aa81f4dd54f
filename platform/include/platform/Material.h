#pragma once
// What a surface looks like: a colour, an optional pattern and the shader that
// draws it. Materials are plain values; named ones (the 24 brick styles
// "brick/0" ... "brick/23", "water", "road", "island") live in a small library so
// scene and template files can refer to them by name.
#include <string>
#include <vector>

#include "platform/Math.h"

namespace isle {

struct Material {
  std::string name;
  Color color = Color::white();  // multiplied with vertex colours; alpha < 1 blends
  // Procedural pattern painted over the colour: "" (plain), "stripes", "checker",
  // "dots", "grid". Unknown names draw plain.
  std::string texture;
  Color patternColor{1, 1, 1, 0.35f};  // colour of the pattern's marks (alpha = strength)
  float patternScale = 4;              // pattern repeats per metre
  // "lit" (default), "unlit", "water" (animated waves). Unknown names draw lit.
  std::string shader = "lit";
  float emission = 0;  // 0..1: how much the colour ignores the light (glowing things)

  bool operator==(const Material&) const = default;

  // The named material; a plain white "lit" material with a warning line when the
  // name is unknown.
  static Material Find(const std::string& name);
  static bool Has(const std::string& name);
  // Adds or replaces a named material.
  static void Register(const Material& m);
  // The brick style of index i (0 to 23), wrapping outside that range.
  static Material BrickStyle(int index);
  static constexpr int BrickStyleCount = 24;
};

}  // namespace isle
