// Files that are cut short or are not what they claim: the preferences store, a
// level scene, sound clips. Each is refused with a line naming it, the rest goes on,
// and what the damaged store still holds is carried over into the fresh one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "audio/SdlAudio.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "support/FaultFolder.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
void WriteAll(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A store of a dozen values, closed (so everything is in the main file), then cut
// to `keep` bytes.
void WriteTruncatedStore(const std::string& path, uintmax_t keep) {
  {
    PrefsStore store(path);
    store.SetString("Name", "Ада");
    store.SetInt("LevelId", 17);
    store.SetInt("Coin", 4321);
    store.SetString("Skins", "0|5|12");
    for (int i = 0; i < 8; ++i) store.SetInt("Counter" + std::to_string(i), i * 11);
  }
  ASSERT_FALSE(fs::exists(path + "-wal")) << "closing the store folds its log into the file";
  ASSERT_GT(fs::file_size(path), keep);
  fs::resize_file(path, keep);
}

TEST(BadAssetTest, TruncatedStoreIsSetAsideAndWhatStillReadsIsKept) {
  struct Case {
    const char* label;
    uintmax_t keep;
    bool valuesKept;
  } cases[] = {{"cut after the table's page", 2 * 4096, true},
               {"cut inside the table's page", 4096 + 600, false},
               {"cut inside the header", 60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::TempDir dir;
    const std::string path = dir.path() + "/prefs.sqlite";
    WriteTruncatedStore(path, c.keep);
    LogCapture log;
    {
      PrefsStore store(path);
      EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
      EXPECT_TRUE(log.HasPrefix("Preferences store " + path + " is damaged"));
      ASSERT_FALSE(store.setAsidePath().empty());
      EXPECT_TRUE(fs::exists(store.setAsidePath())) << "the damaged file is kept";
      EXPECT_EQ(fs::file_size(store.setAsidePath()), c.keep);
      if (c.valuesKept) {
        EXPECT_EQ(store.GetString("Name", "Player"), "Ада");
        EXPECT_EQ(store.GetInt("LevelId", 1), 17);
        EXPECT_EQ(store.GetInt("Coin", 0), 4321);
        EXPECT_EQ(store.GetString("Skins", "0"), "0|5|12");
        EXPECT_EQ(store.GetInt("Counter7", 0), 77);
        EXPECT_TRUE(
            log.Has("Preferences: 12 values recovered from the damaged store " + store.setAsidePath()));
      } else {
        // Whatever survived is kept; a value that did not is at its default.
        int level = store.GetInt("LevelId", 1);
        EXPECT_TRUE(level == 1 || level == 17) << level;
      }
      store.SetInt("Coin", 99);
    }
    // The fresh store is a sound one: it opens without complaint and keeps writes.
    log.Clear();
    PrefsStore again(path);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
    EXPECT_TRUE(again.setAsidePath().empty());
    EXPECT_EQ(again.GetInt("Coin", 0), 99);
    if (c.valuesKept) {
      EXPECT_EQ(again.GetInt("LevelId", 1), 17);
    }
  }
}

// Damaged and in a folder that cannot be written: it cannot be set aside, so it is
// left as it is and the game plays on in memory with what still reads from it (read
// from a copy in the temporary folder, not beside the file).
TEST(BadAssetTest, TruncatedStoreInAReadOnlyFolderIsLeftAndWhatStillReadsIsPlayed) {
  test::FaultFolder folder(1024 * 1024);
  if (!folder.ok()) GTEST_SKIP() << "no file system to make read-only: " << folder.why();
  const std::string path = folder.path() + "/prefs.sqlite";
  WriteTruncatedStore(path, 2 * 4096);
  const std::string before = ReadAll(path);
  ASSERT_TRUE(folder.SetReadOnly(true));
  LogCapture log;
  {
    PrefsStore store(path);
    EXPECT_TRUE(log.HasPrefix("Preferences store " + path + " is damaged"));
    EXPECT_TRUE(store.setAsidePath().empty());
    EXPECT_EQ(store.GetInt("LevelId", 1), 17);
    EXPECT_EQ(store.GetString("Name", "Player"), "Ада");
    EXPECT_TRUE(log.Has("Preferences: 12 values recovered from the damaged store " + path));
    store.SetInt("Coin", 99);
    EXPECT_EQ(store.GetInt("Coin", 0), 99);
  }
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_TRUE(folder.SetReadOnly(false));
}

TEST(BadAssetTest, TwoDamagedStoresInARowAreBothKept) {
  test::TempDir dir;
  const std::string path = dir.path() + "/prefs.sqlite";
  WriteAll(path, std::string(5000, 'x'));
  std::string first;
  {
    PrefsStore store(path);
    first = store.setAsidePath();
  }
  WriteAll(path, std::string(5000, 'y'));
  PrefsStore store(path);
  ASSERT_FALSE(store.setAsidePath().empty());
  EXPECT_NE(store.setAsidePath(), first);
  EXPECT_EQ(ReadAll(first), std::string(5000, 'x'));
  EXPECT_EQ(ReadAll(store.setAsidePath()), std::string(5000, 'y'));
}

// A real level cut short, or not a scene at all: refused with one error naming the
// scene, and nothing of it is created.
TEST(BadAssetTest, TruncatedOrInvalidSceneCreatesNothing) {
  const std::string level = ReadAll(test::GameAssetsDir() + "/scenes/1.json");
  ASSERT_GT(level.size(), 1000u);
  struct Case {
    const char* label;
    std::string text;
  } cases[] = {{"half a level", level.substr(0, level.size() / 2)},
               {"all but the last brace", level.substr(0, level.rfind('}'))},
               {"empty", ""},
               {"objects not a list", R"({"objects": {"name": "A"}})"},
               {"binary", std::string("\x00\xff\xfe{\"objects\":[]}", 17)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::TestEngine engine;
    LogCapture log;
    const size_t before = engine->world().objectCount();
    EXPECT_FALSE(engine->resources().LoadSceneText(c.text, engine->world(), "scene 1"));
    EXPECT_EQ(engine->world().objectCount(), before);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 1);
    EXPECT_TRUE(log.HasPrefix("scene 1 could not be loaded"));
    engine->RunFrames(3);
  }
}

// A scene nested far deeper than any level (a generator gone wrong): the deep part
// is cut off with a warning instead of running the reader out of stack.
TEST(BadAssetTest, SceneNestedTooDeepIsCutOff) {
  constexpr int kDepth = 100000;
  std::string text = R"({"objects":[)";
  for (int i = 0; i < kDepth; ++i) text += R"({"name":"N","children":[)";
  for (int i = 0; i < kDepth; ++i) text += "]}";
  text += "]}";
  test::TestEngine engine;
  LogCapture log;
  EXPECT_TRUE(engine->resources().LoadSceneText(text, engine->world(), "deep scene"));
  EXPECT_GT(engine->world().objectCount(), 100u);
  EXPECT_LT(engine->world().objectCount(), 1000u);
  EXPECT_TRUE(log.HasPrefix("deep scene: objects nested deeper than"));
  engine->RunFrames(2);
}

// Clips through the real sound backend (dummy driver): a cut WAV, a WAV header with
// no samples, and text named .wav are refused with a warning; the good ones play.
TEST(BadAssetTest, BrokenSoundClipsAreRefusedAndTheOthersPlay) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::TempDir dir;
  fs::copy(test::GameAssetsDir() + "/audio", dir.path() + "/audio");
  const std::string win = ReadAll(dir.path() + "/audio/win.wav");
  WriteAll(dir.path() + "/audio/win.wav", win.substr(0, 30));
  WriteAll(dir.path() + "/audio/die.wav", win.substr(0, 44));
  WriteAll(dir.path() + "/audio/drop.wav", "RIFF? no, just some text in a file named .wav");
  WriteAll(dir.path() + "/audio/forbid.wav", "");
  test::TestEngine engine;
  LogCapture log;
  std::string error;
  auto audio = SdlAudio::Open(dir.path(), &error);
  ASSERT_TRUE(audio) << error;
  for (const char* clip : {"audio/win", "audio/drop", "audio/forbid"}) {
    SCOPED_TRACE(clip);
    EXPECT_FALSE(audio->LoadClip(clip));
    EXPECT_TRUE(log.HasPrefix(std::string("Sound: cannot load ") + clip));
    EXPECT_EQ(audio->Play(clip), -1);
  }
  // A header without samples is an empty clip or a refused one; either way it is safe.
  if (audio->LoadClip("audio/die")) audio->Play("audio/die");
  EXPECT_TRUE(audio->LoadClip("audio/click"));
  EXPECT_GE(audio->Play("audio/click"), 0);
}

}  // namespace
}  // namespace isle
