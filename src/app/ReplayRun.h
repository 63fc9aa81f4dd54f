#pragma once
// Recording a run of the program into a replay file, and playing one back
// (platform/Replay.h holds the file and the frame tap).
//
// A recording holds what the run started from -- the seed, the --level option, every
// saved value of the store, the ad stand-in's settings, the autopilot's options when it
// played -- and every frame's step and input; at its end the result lines the run
// printed and the racers' position hash. A replay runs the same frames in a fresh
// engine over a scratch store in memory filled from the recorded values (the player's
// own save is never opened), prints the same result lines, and fails when they or the
// position hash come out otherwise.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppOptions.h"
#include "platform/Replay.h"

namespace isle {
class Engine;
}

namespace isle::app {

// Every racer's position in whole millimetres, every 10th frame, folded into a 64-bit
// FNV-1a hash (a pre-frame hook of the engine).
class PositionHash {
 public:
  void Install(Engine& engine);
  uint64_t value() const { return hash_; }
  int samples() const { return samples_; }
  std::string Hex() const;

 private:
  uint64_t hash_ = 14695981039346656037ull;
  int samples_ = 0;
};

// A run being recorded. Make it after the engine and the ad settings, before the boot
// (so the saved values are the ones the boot reads).
class RunRecording {
 public:
  // In a window the file is also written every 10 seconds of frames and after every
  // finished level, so a run that is killed or crashes still leaves a replay of all
  // but its last seconds (it plays as far as it was written).
  RunRecording(Engine& engine, const AppOptions& options, bool headless, std::string path);
  ~RunRecording();
  // A result line the run printed (or, in a window, would print).
  void AddResult(const std::string& line);
  // Writes the file with every frame that has run; false with an error line when it
  // cannot.
  bool Save();

 private:
  bool Write(size_t frames);
  void JoinWriter();  // waits for the last checkpoint's writer, reports its error
  Engine& engine_;
  std::string path_;
  bool checkpoints_ = false;
  bool saveDue_ = false;
  ReplayFile file_;
  std::unique_ptr<ReplayRecorder> recorder_;
  PositionHash hash_;
  std::vector<std::string> results_;
  std::thread writer_;
  std::string writerError_;  // read only after the writer has been joined
};

// Where a windowed run keeps its recording when the last `keep` runs are kept:
// <data>/replays/run-<time>.islereplay; the oldest beyond keep - 1 are removed first.
std::string KeptReplayPath(const std::string& dataDir, int keep);

// --replay FILE: plays the file headless (result lines on standard output) or in a
// window. Exit code 0 when it played as recorded; 1 when the file is refused (the
// reason on standard error, nothing played) or the replay went otherwise.
int ReplayMain(const AppOptions& options, bool headless);

}  // namespace isle::app
