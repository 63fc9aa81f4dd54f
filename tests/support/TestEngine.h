#pragma once
// A headless engine for one test: fixed 1/60 s frames, a seeded random source, an
// in-memory preferences store (or one in a temporary folder), quiet console log.
#include <memory>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace isle::test {

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct TestEngineOptions {
  uint64_t seed = 1;
  std::string dataDir;    // empty: in-memory store
  std::string assetsDir;  // empty: the game's assets folder
};

class TestEngine {
 public:
  explicit TestEngine(TestEngineOptions o = {});
  ~TestEngine();
  Engine& engine() { return *engine_; }
  Engine* operator->() { return engine_.get(); }
  // Runs frames until pred() is true or maxFrames pass; true when pred() held.
  template <class Pred>
  bool RunUntil(Pred pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      engine_->Frame();
    }
    return pred();
  }
  // Builds a scene from inline text (the scene file format).
  bool LoadSceneText(const std::string& text);

 private:
  std::unique_ptr<Engine> engine_;
};

// The game's assets folder and the tests' own assets folder.
std::string GameAssetsDir();
std::string TestAssetsDir();

}  // namespace isle::test
