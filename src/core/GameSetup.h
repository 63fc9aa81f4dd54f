#pragma once
// Puts a fresh engine in the state the game starts from: the build list (the boot
// scene, then the level scenes "1" to "25"), a level saved on request, and the boot
// scene loaded.
#include <optional>
#include <string>
#include <vector>

namespace isle {

class Engine;

std::vector<std::string> BuildList();
// Sets the build list, saves level as LevelId when given, and loads the boot scene.
// False when the boot scene cannot be loaded.
bool PrepareBoot(Engine& engine, std::optional<int> level);

}  // namespace isle
