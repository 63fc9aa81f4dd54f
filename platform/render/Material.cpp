/*
 * Keeps one table of named materials for the whole process, filled with built-in looks on first
 * use and open to additions later. Lookups and registrations share one mutex, and callers receive
 * copies, so editing a found material leaves the table as it was until it is registered again.
 */
#include "platform/Material.h"

#include <map>
#include <mutex>

#include "platform/Log.h"

namespace isle {

namespace {

Material Make(const std::string& name, Color c, const std::string& texture = "",
              const std::string& shader = "lit", Color pattern = {1, 1, 1, 0.35f}) {
  Material m;
  m.name = name;
  m.color = c;
  m.texture = texture;
  m.shader = shader;
  m.patternColor = pattern;
  return m;
}

struct Library {
  std::mutex mutex;
  std::map<std::string, Material> byName;

  Library() {
    // The brick styles: eight colours, each plain, striped and checked.
    const Color colours[8] = {{0.85f, 0.33f, 0.20f, 1}, {0.95f, 0.75f, 0.20f, 1}, {0.30f, 0.70f, 0.35f, 1},
                              {0.25f, 0.55f, 0.90f, 1}, {0.65f, 0.35f, 0.85f, 1}, {0.95f, 0.50f, 0.70f, 1},
                              {0.30f, 0.80f, 0.80f, 1}, {0.55f, 0.55f, 0.60f, 1}};
    const char* patterns[3] = {"", "stripes", "checker"};
    // Colours run fastest, patterns slowest: index 10 takes colours[2] and patterns[1], the
    // stripes. BrickStyleCount must not pass 24, or i / 8 would run off the patterns.
    for (int i = 0; i < Material::BrickStyleCount; ++i) {
      std::string name = "brick/" + std::to_string(i);
      byName[name] = Make(name, colours[i % 8], patterns[i / 8]);
    }
    byName["water"] = Make("water", {0.16f, 0.50f, 0.86f, 0.92f}, "", "water");
    byName["road"] = Make("road", {0.86f, 0.82f, 0.74f, 1}, "grid", "lit", {0.55f, 0.5f, 0.42f, 0.45f});
    byName["island"] = Make("island", {0.42f, 0.75f, 0.33f, 1});
    byName["sand"] = Make("sand", {0.94f, 0.84f, 0.60f, 1});
    byName["rock"] = Make("rock", {0.55f, 0.52f, 0.50f, 1});
    byName["finish"] = Make("finish", {1, 1, 1, 1}, "checker", "lit", {0.1f, 0.1f, 0.1f, 0.9f});
  }
};

Library& Lib() {
  static Library lib;
  return lib;
}

}  // namespace

Material Material::Find(const std::string& name) {
  auto& lib = Lib();
  std::lock_guard lock(lib.mutex);
  if (auto it = lib.byName.find(name); it != lib.byName.end()) return it->second;
  Log::Warning("Unknown material: " + name);
  Material m;
  m.name = name;
  return m;
}

bool Material::Has(const std::string& name) {
  auto& lib = Lib();
  std::lock_guard lock(lib.mutex);
  return lib.byName.count(name) > 0;
}

void Material::Register(const Material& m) {
  auto& lib = Lib();
  std::lock_guard lock(lib.mutex);
  // Replaces an entry of the same name; copies handed out earlier keep their old values.
  lib.byName[m.name] = m;
}

Material Material::BrickStyle(int index) {
  // Adding the count makes negative indices wrap too: with 24 styles, -1 becomes 23 and 25 becomes
  // 1.
  int i = ((index % BrickStyleCount) + BrickStyleCount) % BrickStyleCount;
  return Find("brick/" + std::to_string(i));
}

}  // namespace isle
