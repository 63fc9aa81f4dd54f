#pragma once
// Replays: a run's frame steps and input, recorded at the engine's input boundary and
// played back in a fresh engine, so the same frames run again exactly.
//
// What a frame reads from outside the simulation, and so what a replay holds per frame:
// its time step (the measured frame time in a window), the screen size, whether the
// game is paused, the input sample the frame's first step reads (pointer, steering
// axis: whoever fed it, the window, a gamepad or the autopilot), and what the player
// did between two frames that does not go through the sample: closing a video,
// typing into a text field, the pause menu's "back to the start". Everything else
// (the seeded random sources, the saved values the run started from, the ad
// stand-in's settings) goes into the file's header.
//
// The file: a fixed prefix (magic, format version, simulation version, sizes, a CRC of
// the data), then zlib-compressed data: a JSON header, the frames run-length encoded
// (a frame equal to the one before costs nothing but its share of a repeat count; a
// frame that differs stores only the fields that changed), an end mark and a JSON
// trailer (frame count, the result lines and the position hash of the recorded run).
// A file of another format or simulation version, a damaged or truncated one is
// refused with a message naming the fault; nothing of it is played.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Json.h"
#include "platform/Prefs.h"

namespace isle {

// The layout of the file; bumped when it changes.
constexpr uint32_t kReplayFormatVersion = 1;

// Something the player did between two frames, outside the input sample.
enum class ReplayEventKind : uint8_t {
  CloseVideo = 1,   // the video's Close button
  TypeText = 2,     // text typed into the focused field (text: UTF-8)
  Backspace = 3,    // Backspace in the focused field
  Submit = 4,       // Return in the focused field
  BackToStart = 5,  // the pause menu's "back to the start screen"
};

struct ReplayEvent {
  ReplayEventKind kind = ReplayEventKind::CloseVideo;
  std::string text;
  bool operator==(const ReplayEvent&) const = default;
};

// One frame as it came from outside.
struct ReplayFrame {
  float dt = 0;  // the step passed to Engine::Frame (before its clamp)
  InputSample input;
  Vector2 screen{1080, 1920};
  bool paused = false;
  std::vector<ReplayEvent> events;  // before the frame
  bool operator==(const ReplayFrame& o) const;
};

struct ReplayFile {
  uint32_t formatVersion = kReplayFormatVersion;
  uint32_t simulationVersion = 0;
  nlohmann::json header = nlohmann::json::object();  // what the run started from
  std::vector<ReplayFrame> frames;
  nlohmann::json trailer = nlohmann::json::object();  // what the recorded run ended with

  // The file's bytes; Decode refuses anything but a whole, undamaged file of this
  // format and of the given simulation version (false, why names the fault).
  std::string Encode() const;
  static bool Decode(const std::string& bytes, uint32_t simulationVersion, ReplayFile& out, std::string& why);
  // Writes through a temporary file and a rename, so a reader never sees half a file.
  bool Save(const std::string& path, std::string& why) const;
  static bool Load(const std::string& path, uint32_t simulationVersion, ReplayFile& out, std::string& why);
};

// Every saved value of a store, exactly as stored, and back into a store.
nlohmann::json PrefsToJson(PrefsStore& store);
bool PrefsFromJson(const nlohmann::json& values, PrefsStore& store, std::string& why);

// Records every frame of an engine from now on (it sets itself as the engine's frame
// tap until it is destroyed).
class ReplayRecorder : public FrameTap {
 public:
  explicit ReplayRecorder(Engine& engine);
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  // What the player did outside the input sample: kept for the next frame.
  static void Note(ReplayEventKind kind, const std::string& text = "");

  const std::vector<ReplayFrame>& frames() const { return frames_; }
  void BeforeFrame(Engine& engine, float& dt) override;
  void AtInput(Engine& engine) override;

 private:
  Engine& engine_;
  std::vector<ReplayFrame> frames_;
  std::vector<ReplayEvent> pending_;
  ReplayRecorder* previous_ = nullptr;
};

// Plays recorded frames into an engine: each Engine::Frame takes the next recorded
// frame's step, screen size, pause, events and input, whatever its caller passed.
class ReplayPlayer : public FrameTap {
 public:
  // onBackToStart: what the pause menu's "back to the start" does in this game.
  ReplayPlayer(Engine& engine, const std::vector<ReplayFrame>& frames,
               std::function<void(Engine&)> onBackToStart);
  ~ReplayPlayer() override;
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  bool finished() const { return next_ >= frames_.size(); }
  size_t played() const { return next_; }
  size_t total() const { return frames_.size(); }
  void BeforeFrame(Engine& engine, float& dt) override;
  void AtInput(Engine& engine) override;

 private:
  Engine& engine_;
  const std::vector<ReplayFrame>& frames_;
  std::function<void(Engine&)> onBackToStart_;
  size_t next_ = 0;
};

}  // namespace isle
