// Fuzz target: scene file text read into a fresh engine's world. The game's own
// templates and components are registered, so a fuzzed scene can reach every
// component's fields and every template by path. One frame then runs, so the
// behaviours a scene creates also meet their first-frame hooks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"

using namespace isle;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsole(std::getenv("ISLE_FUZZ_LOG") != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  EngineOptions options;
  options.headless = true;
  Engine engine(options);
  if (engine.resources().LoadSceneText(text, engine.world(), "fuzz scene")) engine.Frame();
  return 0;
}
