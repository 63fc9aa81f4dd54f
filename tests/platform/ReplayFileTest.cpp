// The replay file: what goes in comes out exactly, idle stretches cost next to
// nothing, and any file that is not whole and of this build's versions is refused
// with a message naming the fault (never a crash, never a partial result). The
// recorder and the player at the engine's frame boundary: a recorded run's input
// reaches a second engine frame by frame. The saved values travel byte for byte.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/Replay.h"
#include "support/TestEngine.h"

namespace isle::test {
namespace {

constexpr uint32_t kSim = 7;

// A few seconds of play: a tap, a drag, a pause, typed text, a closed video and a
// resized window, then an idle stretch.
ReplayFile SampleFile() {
  ReplayFile f;
  f.simulationVersion = kSim;
  f.header = {{"seed", 3}, {"commit", "abc"}};
  f.trailer = {{"results", {"{\"level\":1}"}}};
  ReplayFrame fr;
  fr.dt = 1.0f / 60.0f;
  for (int i = 0; i < 400; ++i) {
    fr.events.clear();
    fr.input.pointerDown = i >= 10 && i < 200;
    fr.input.pointer = {540.0f + static_cast<float>(i) * 0.37f, 380.0f};
    fr.input.steerAxis = i % 50 < 5 ? -1.0f : 0.0f;
    fr.dt = 0.0166f + static_cast<float>(i % 7) * 0.0003f;  // measured frame times
    fr.paused = i >= 250 && i < 260;
    if (i == 120) fr.events = {{ReplayEventKind::TypeText, "Ana\xff"}, {ReplayEventKind::Backspace, ""}};
    if (i == 121) fr.events = {{ReplayEventKind::Submit, ""}, {ReplayEventKind::CloseVideo, ""}};
    if (i == 300) fr.screen = {540, 960};
    if (i == 301) fr.events = {{ReplayEventKind::BackToStart, ""}};
    fr.input.uiStep = i == 330 ? -2 : (i == 331 ? 1 : 0);  // gamepad over the buttons
    fr.input.uiPress = i == 332 ? 1 : 0;
    f.frames.push_back(fr);
  }
  return f;
}

TEST(ReplayFile, EverythingComesBackAndIdleFramesCostNothing) {
  const ReplayFile f = SampleFile();
  ReplayFile back;
  std::string why;
  ASSERT_TRUE(ReplayFile::Decode(f.Encode(), kSim, back, why)) << why;
  EXPECT_EQ(back.header, f.header);
  EXPECT_EQ(back.trailer, f.trailer);
  ASSERT_EQ(back.frames.size(), f.frames.size());
  for (size_t i = 0; i < f.frames.size(); ++i) EXPECT_TRUE(back.frames[i] == f.frames[i]) << "frame " << i;

  // An hour of a steady frame costs a few bytes more than a second of it.
  ReplayFile idle;
  idle.simulationVersion = kSim;
  ReplayFrame still;
  still.dt = 1.0f / 60.0f;
  idle.frames.assign(60, still);
  const size_t second = idle.Encode().size();
  idle.frames.assign(60 * 3600, still);
  EXPECT_LE(idle.Encode().size(), second + 8);
  ASSERT_TRUE(ReplayFile::Decode(idle.Encode(), kSim, back, why)) << why;
  EXPECT_EQ(back.frames.size(), 60u * 3600u);
}

TEST(ReplayFile, RefusesEveryFileThatIsNotWholeAndOfThisBuild) {
  const std::string good = SampleFile().Encode();
  auto patched = [&good](size_t at, std::string bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;  // a part of the refusal
  };
  const std::vector<Case> cases = {
      {"empty", "", "not a replay file"},
      {"another program's file", "\x89PNG\r\n\x1a\n and more bytes of a picture", "not a replay file"},
      {"cut inside the prefix", good.substr(0, 20), "truncated: the file ends inside its 36-byte header"},
      {"another format version", patched(8, std::string("\x02\0\0\0", 4)), "replay format version 2"},
      {"another simulation version", patched(12, std::string("\x08\0\0\0", 4)), "simulation version 8"},
      {"cut in its data", good.substr(0, good.size() - 10), "truncated: "},
      {"cut after one data byte", good.substr(0, 37), "truncated: 1 of its"},
      {"bytes after the end", good + "xyz", "damaged: 3 bytes follow"},
      {"a wrong unpacked size", patched(16, std::string("\x01\0\0\0\0\0\0\0", 8)),
       "damaged: its compressed data"},
      {"a huge unpacked size", patched(16, std::string("\0\0\0\0\0\0\0\x40", 8)), "damaged: it claims"},
      {"a wrong checksum", patched(32, std::string("\0\0\0\0", 4)), "damaged: its data does not match"},
      {"a scrambled data byte", patched(good.size() / 2, std::string(1, good[good.size() / 2] ^ 0x5a)),
       "damaged: "},
  };
  for (const Case& c : cases) {
    ReplayFile out;
    out.frames.resize(3);
    std::string why;
    EXPECT_FALSE(ReplayFile::Decode(c.bytes, kSim, out, why)) << c.what;
    EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(out.frames.size(), 3u) << c.what << ": nothing of a refused file is kept";
  }
  // Every cut and every flipped byte of a whole file is refused.
  for (size_t n = 0; n < good.size(); ++n) {
    ReplayFile out;
    std::string why;
    EXPECT_FALSE(ReplayFile::Decode(good.substr(0, n), kSim, out, why)) << "cut at " << n;
    std::string flipped = good;
    flipped[n] = static_cast<char>(flipped[n] ^ 0x10);
    EXPECT_FALSE(ReplayFile::Decode(flipped, kSim, out, why)) << "byte " << n << " flipped";
  }
}

TEST(ReplayFile, LoadNamesAFileThatCannotBeReadAndSaveLeavesNoHalfFile) {
  TempDir dir;
  ReplayFile out;
  std::string why;
  EXPECT_FALSE(ReplayFile::Load(dir.path() + "/missing.islereplay", kSim, out, why));
  EXPECT_NE(why.find("cannot be read"), std::string::npos) << why;
  EXPECT_FALSE(ReplayFile::Load(dir.path(), kSim, out, why));
  EXPECT_NE(why.find("is a folder"), std::string::npos) << why;

  const std::string path = dir.path() + "/run.islereplay";
  ASSERT_TRUE(SampleFile().Save(path, why)) << why;
  ASSERT_TRUE(ReplayFile::Load(path, kSim, out, why)) << why;
  EXPECT_EQ(out.frames.size(), 400u);
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

// A run's input fed by hand, recorded at the frame boundary, reaches a second engine's
// frames unchanged, with each frame's own step and pause.
TEST(ReplayTap, PlayedFramesReadWhatTheRecordedOnesRead) {
  const ReplayFile sample = SampleFile();
  std::vector<ReplayFrame> recorded;
  std::vector<InputSample> seen;
  std::vector<float> steps;
  {
    TestEngine eng;
    ReplayRecorder rec(eng.engine());
    for (const ReplayFrame& f : sample.frames) {
      eng->input().setScreenSize(f.screen);
      eng->SetPaused(f.paused);
      eng->input().Feed(f.input);
      eng->Frame(f.dt);
      seen.push_back(eng->input().current());
      steps.push_back(eng->deltaTime());
    }
    recorded = rec.frames();
  }
  ASSERT_EQ(recorded.size(), sample.frames.size());
  TestEngine eng;
  int backToStart = 0;
  ReplayPlayer player(eng.engine(), recorded, [&backToStart](Engine&) { ++backToStart; });
  for (size_t i = 0; i < recorded.size(); ++i) {
    eng->input().Feed(InputSample{});  // what a caller feeds is overridden
    eng->Frame(0.5f);
    ASSERT_EQ(eng->deltaTime(), steps[i]) << "frame " << i;
    ASSERT_EQ(eng->input().current().pointerDown, seen[i].pointerDown) << "frame " << i;
    ASSERT_EQ(eng->input().current().pointer.x, seen[i].pointer.x) << "frame " << i;
    ASSERT_EQ(eng->input().current().steerAxis, seen[i].steerAxis) << "frame " << i;
    ASSERT_EQ(eng->paused(), sample.frames[i].paused) << "frame " << i;
  }
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(eng->input().screenSize().x, 540.0f);
  EXPECT_EQ(backToStart, 0) << "no event was noted while recording by hand";
}

// Integers, reals, texts that are not UTF-8 and blobs, as another program or an old
// build may have left them, come into the scratch store exactly as stored.
TEST(ReplayPrefs, SavedValuesTravelByteForByte) {
  TempDir dir;
  const std::string path = dir.path() + "/prefs.sqlite";
  {
    PrefsStore store(path);
    store.SetInt("LevelId", 7);
    store.SetString("Name", std::string("Ana\xff\x01", 5));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "INSERT INTO kv VALUES('Odd', 7.9), ('Blob', x'00ff10')", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);

  PrefsStore source(path);
  const nlohmann::json values = PrefsToJson(source);
  PrefsStore scratch(":memory:");
  std::string why;
  ASSERT_TRUE(PrefsFromJson(values, scratch, why)) << why;
  EXPECT_EQ(PrefsToJson(scratch), values);
  EXPECT_EQ(scratch.GetInt("LevelId"), 7);
  EXPECT_EQ(scratch.GetString("Name"), std::string("Ana\xff\x01", 5));
  EXPECT_EQ(values.size(), 4u);

  nlohmann::json broken = values;
  broken[0][2] = "zz";
  EXPECT_FALSE(PrefsFromJson(broken, scratch, why));
  EXPECT_NE(why.find("damaged"), std::string::npos) << why;
}

}  // namespace
}  // namespace isle::test
