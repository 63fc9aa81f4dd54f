/*
 * Builds the headless engine and temporary folders that tests run on, turning the test options
 * into engine options and filling in the game's assets folder when none is given.
 */
#include "support/TestEngine.h"

#include <cstdlib>
#include <filesystem>

#include "platform/Resources.h"

namespace isle::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "isle-test-XXXXXX").string();
  // mkdtemp replaces the X's in place; on failure path_ stays empty and the destructor removes
  // nothing.
  if (char* p = mkdtemp(tmpl.data())) path_ = p;
}
TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string GameAssetsDir() { return ISLE_ASSETS_DIR; }
std::string TestAssetsDir() { return ISLE_TEST_ASSETS_DIR; }

TestEngine::TestEngine(TestEngineOptions o) {
  // Setting ISLE_TEST_LOG to any value, even an empty one, turns the console log on.
  Log::SetConsole(std::getenv("ISLE_TEST_LOG") != nullptr);
  EngineOptions eo;
  eo.headless = true;
  eo.seed = o.seed;
  eo.dataDir = o.dataDir;
  eo.assetsDir = o.assetsDir.empty() ? GameAssetsDir() : o.assetsDir;
  eo.physics = PhysicsTuning::FromEnvironment();
  engine_ = std::make_unique<Engine>(eo);
}
TestEngine::~TestEngine() = default;

bool TestEngine::LoadSceneText(const std::string& text) {
  return engine_->resources().LoadSceneText(text, engine_->world(), "test scene");
}

}  // namespace isle::test
