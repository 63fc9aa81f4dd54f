/*
 * Records a run into a replay file and plays such a file back, checking that it goes the same way.
 * RunRecording stores the starting conditions in the header and, at each write, copies the
 * recorder's frames and adds a trailer with the result lines and position hash so far. ReplayMain
 * builds an engine from the header, feeds it the frames and compares its own lines and hash with
 * the trailer. PositionHash serves both sides, so a change to its sampling or rounding makes
 * existing recordings fail. Hooks must be installed in the same relative order on both sides.
 */
#include "app/ReplayRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "app/WindowRun.h"
#include "core/GameSetup.h"
#include "core/SimulationVersion.h"
#include "devtools/Autopilot.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Object.h"
#include "platform/Resources.h"
#include "platform/Window.h"
#include "platform/World.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/AdSettings.h"
#include "racers/Role.h"

namespace isle::app {

namespace fs = std::filesystem;

namespace {

// Part of what the hash means: another interval gives another hash for the same run.
constexpr int kHashEvery = 10;             // frames between two position samples
// About ten seconds of play at 60 frames a second, which bounds what a crash can lose.
constexpr size_t kCheckpointFrames = 600;  // frames between two writes of a windowed recording

// The keys must match those AdsFromJson reads. autoClose comes in separately and is written as 0
// or 1; the field of that name in s is not used.
nlohmann::json AdsToJson(const AdSettings& s, bool autoClose) {
  return {{"delay", s.loadDelay},           {"fill", s.fillRate},     {"express", s.expressRate},
          {"cached", s.cachedEvent},        {"duration", s.duration}, {"close", s.closeRate},
          {"error", s.errorRate},           {"verify", s.verifyRate}, {"bar", s.barClickRate},
          {"autoclose", autoClose ? 1 : 0}, {"seed", s.seed}};
}

// at() throws on a missing key and get() on a wrong type; either gives false. s may be partly
// overwritten by then, so the caller must drop it.
bool AdsFromJson(const nlohmann::json& j, AdSettings& s) {
  try {
    s.loadDelay = j.at("delay").get<float>();
    s.fillRate = j.at("fill").get<float>();
    s.expressRate = j.at("express").get<float>();
    s.cachedEvent = j.at("cached").get<bool>();
    s.duration = j.at("duration").get<float>();
    s.closeRate = j.at("close").get<float>();
    s.errorRate = j.at("error").get<float>();
    s.verifyRate = j.at("verify").get<float>();
    s.barClickRate = j.at("bar").get<float>();
    s.autoClose = j.at("autoclose").get<int>();
    s.seed = j.at("seed").get<uint64_t>();
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  }
}

// UTC, so the text does not depend on the machine's time zone.
std::string NowText() {
  const std::time_t t = std::time(nullptr);
  char buf[32];
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

// Flushed after each line, so a program reading through a pipe gets a result as soon as it is
// printed.
void PrintLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The free camera of the viewer: flies from where the game's camera was when it was
// turned on; the game's camera is put back after each drawn frame, so the game never
// sees it.
struct FreeCamera {
  bool on = false;
  Vector3 position;
  float yaw = 0, pitch = 0;
  Vector3 savedPosition;
  Quaternion savedRotation;
  // The transform that Apply displaced and Restore must put back; null when there is nothing to
  // undo.
  Transform* moved = nullptr;

  // Each switch-on starts again from the game camera's present pose. With no main camera the last
  // position and angles are kept.
  void Toggle() {
    on = !on;
    if (!on) return;
    if (Camera* cam = Camera::main()) {
      position = cam->transform()->position();
      const Vector3 e = cam->transform()->eulerAngles();
      // Angles above 180 are brought to the negative side: 350 becomes -10. Left at 350, a slight
      // upward look would be clamped to 89 by the next Move.
      pitch = e.x > 180 ? e.x - 360 : e.x;
      yaw = e.y;
    }
  }
  void Move(const ViewerInput& in, float dt) {
    yaw += in.turnX * 0.25f;
    // A quarter of a degree per unit of turn, so 100 units turn 25 degrees. Stopping at 89 keeps
    // the view from tipping over straight up or down.
    pitch = std::clamp(pitch + in.turnY * 0.25f, -89.0f, 89.0f);
    const Quaternion rot = Quaternion::Euler(pitch, yaw, 0);
    // The distance for this step: 25 units a second, about 0.42 in a frame of 1/60 s.
    const float speed = 25.0f * dt;
    // Forward and right follow the view, while up is the world's, so rising stays vertical however
    // the camera is tilted.
    position = position + rot * Vector3::forward() * (in.forward * speed) +
               rot * Vector3::right() * (in.right * speed) + Vector3::up() * (in.up * speed);
  }
  void Apply() {
    // Cleared before the early return, so a Restore after an Apply that did nothing changes
    // nothing.
    moved = nullptr;
    Camera* cam = Camera::main();
    if (!on || !cam) return;
    moved = cam->transform();
    // The local values are saved although the pose is set in world space; writing them back later
    // needs no conversion through the parent.
    savedPosition = moved->localPosition();
    savedRotation = moved->localRotation();
    moved->SetPositionAndRotation(position, Quaternion::Euler(pitch, yaw, 0));
  }
  void Restore() {
    if (!moved) return;
    moved->setLocalPosition(savedPosition);
    moved->setLocalRotation(savedRotation);
    moved = nullptr;
  }
};

}  // namespace

// ---------------------------------------------------------------- position hash

void PositionHash::Install(Engine& engine) {
  // The hook keeps this object's address and the engine's, so the hash must stay in place and
  // alive as long as frames run.
  Engine* e = &engine;
  engine.AddPreFrameHook([this, e] {
    if (e->frameCount() % kHashEvery != 0) return;
    // Mixes in the eight bytes of v, lowest first. Each step depends on the one before, so the
    // order of values counts as well as the values.
    auto fold = [this](int64_t v) {
      for (int i = 0; i < 8; ++i) {
        hash_ ^= static_cast<uint64_t>(v >> (8 * i)) & 0xffu;
        hash_ *= 1099511628211ull;
      }
    };
    bool any = false;
    // Roles are folded in the order the search returns them; that order has to be the same in the
    // recording and the replay.
    for (Role* r : scene::FindObjectsOfType<Role>(true)) {
      const Vector3 p = r->transform()->position();
      // Rounded to thousandths: 1.2341 and 1.2344 both fold as 1234, while 1.2346 folds as 1235.
      fold(std::llround(static_cast<double>(p.x) * 1000.0));
      fold(std::llround(static_cast<double>(p.y) * 1000.0));
      fold(std::llround(static_cast<double>(p.z) * 1000.0));
      any = true;
    }
    // Counts sampled frames that held at least one racer; a frame without any leaves the hash as
    // it was.
    if (any) ++samples_;
  });
}

std::string PositionHash::Hex() const {
  char hex[17];
  // Padded to 16 digits, since hashes are compared as text; the buffer's 17th byte is the
  // terminator.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash_));
  return hex;
}

// ---------------------------------------------------------------- recording

RunRecording::RunRecording(Engine& engine, const AppOptions& options, bool headless, std::string path)
    : engine_(engine), path_(std::move(path)), checkpoints_(!headless) {
  file_.simulationVersion = kSimulationVersion;
  nlohmann::json& h = file_.header;
  h["game"] = "islepavers";
  h["version"] = ISLE_VERSION;
  h["commit"] = ISLE_COMMIT;
  h["recorded"] = NowText();
  h["headless"] = headless;
  h["assets"] = options.assetsDir;  // for a reader of the file: a replay needs the same assets
  h["seed"] = options.seed;
  // Null stands for "no level given", and ReplayMain then leaves its own level unset.
  h["level"] = options.level ? nlohmann::json(*options.level) : nlohmann::json(nullptr);
  if (options.autoplay)
    h["autoplay"] = {{"levels", options.levels}, {"skill", options.skill}};
  else
    h["autoplay"] = nullptr;
  // Takes the settings in force now rather than the option text, so AdSdk has to be configured
  // before a recording is constructed.
  h["ads"] = AdsToJson(AdSdk::Settings(), AdSdk::AutoClose());
  // A snapshot of the starting state; ReplayMain loads it before PrepareBoot.
  h["prefs"] = PrefsToJson(engine.prefs());
  // Has to exist before the hook below is added, which counts its frames.
  recorder_ = std::make_unique<ReplayRecorder>(engine);
  // Before the hash and the autopilot: a file written here holds the frames before this
  // one, whose hooks have all run, and nothing of this one.
  if (checkpoints_) {
    engine.AddPreFrameHook([this] {
      const size_t done = recorder_->frames().size() - 1;  // this frame is under way
      // Without the done > 0 test the very first frame would pass, as 0 % 600 is 0. With 601
      // frames held, done is 600 and a checkpoint is written. A new result line brings one forward
      // to the next frame.
      if (saveDue_ || (done > 0 && done % kCheckpointFrames == 0)) {
        saveDue_ = false;
        Write(done);
      }
    });
  }
  hash_.Install(engine);
}

// Destroying a thread that is still joinable ends the program, and the writer uses path_ and
// writerError_ until it is done.
RunRecording::~RunRecording() {
  if (writer_.joinable()) writer_.join();
}

void RunRecording::AddResult(const std::string& line) {
  results_.push_back(line);
  // Stays false for a headless run, which writes no checkpoints.
  saveDue_ = checkpoints_;
}

// Passing the full count makes Write save on the calling thread, so the result tells whether the
// file was really written.
bool RunRecording::Save() { return Write(recorder_->frames().size()); }

bool RunRecording::Write(size_t frames) {
  const auto& all = recorder_->frames();
  // A copy of its own, shared with the writer thread: the recorder can go on adding frames without
  // disturbing what is being saved.
  auto file = std::make_shared<ReplayFile>();
  file->simulationVersion = file_.simulationVersion;
  file->header = file_.header;
  file->frames.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(frames, all.size())));
  // Results and hash as they stand at this moment. In a checkpoint they match the frames copied,
  // because the current frame's sample has not been taken yet.
  file->trailer = {{"frames", file->frames.size()},
                   {"results", results_},
                   {"positionHash", hash_.Hex()},
                   {"hashSamples", hash_.samples()},
                   {"failed", engine_.failed()}};
  // One writer at a time: both would write the same path, and assigning over a joinable thread
  // ends the program. If the earlier write is still going, the game waits here.
  JoinWriter();
  if (frames < all.size()) {
    // A checkpoint: packed and written beside the game, which plays on meanwhile.
    writer_ = std::thread([this, file] {
      std::string why;
      // Needs no lock, because writerError_ is read only after the thread has been joined.
      if (!file->Save(path_, why)) writerError_ = why;
    });
    // Only says that the write was started; its failure is logged by the next JoinWriter.
    return true;
  }
  std::string why;
  if (!file->Save(path_, why)) {
    Log::Error("Replay: " + why);
    return false;
  }
  Log::Info("Replay: " + std::to_string(file->frames.size()) + " frames recorded into " + path_ +
            " (position hash " + hash_.Hex() + ")");
  return true;
}

void RunRecording::JoinWriter() {
  if (writer_.joinable()) writer_.join();
  if (!writerError_.empty()) Log::Error("Replay: " + writerError_);
  // Emptied so that one failure is not logged again at the next write.
  writerError_.clear();
}

std::string KeptReplayPath(const std::string& dataDir, int keep) {
  const fs::path dir = fs::path(dataDir) / "replays";
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::vector<fs::path> old;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".islereplay") old.push_back(e.path());
  std::sort(old.begin(), old.end());  // the names sort by their time
  // Makes room for the run about to start: with keep 5 and seven files, three go and four stay.
  // With keep 0 or 1 all the old ones go. A file that cannot be removed still leaves the list, so
  // the loop ends.
  while (!old.empty() && static_cast<int>(old.size()) > keep - 1) {
    fs::remove(old.front(), ec);
    old.erase(old.begin());
  }
  const auto now = std::chrono::system_clock::now();
  // The milliseconds within the second, so that two runs started in the same second normally get
  // different names.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char name[64];
  // Fixed-width fields from year down to second make the order of names the order of time; UTC
  // avoids a repeated hour when clocks change.
  std::strftime(name, sizeof name, "run-%Y%m%d-%H%M%S", &tm);
  char frac[32];
  // Zero-padded so that 7 ms sorts before 42 ms.
  std::snprintf(frac, sizeof frac, "-%03d.islereplay", static_cast<int>(ms));
  return (dir / (std::string(name) + frac)).string();
}

// ---------------------------------------------------------------- playing back

int ReplayMain(const AppOptions& options, bool headless) {
  const std::string& path = options.replay;
  // Printed to stderr, apart from the result lines on stdout, and gives exit code 1.
  auto refuse = [&path](const std::string& why) {
    std::fprintf(stderr, "Replay %s refused: %s\n", path.c_str(), why.c_str());
    return 1;
  };
  ReplayFile file;
  std::string why;
  if (!ReplayFile::Load(path, kSimulationVersion, file, why)) return refuse(why);
  const nlohmann::json& h = file.header;
  AdSettings ads;
  AutopilotOptions ao;
  uint64_t seed = 0;
  std::optional<int> level;
  bool autoplay = false;
  std::vector<std::string> expected;
  std::string expectedHash, recordedAt, commit, assets;
  nlohmann::json prefs;
  // Everything taken from the file is read inside this block, before an engine exists, so a
  // damaged file costs nothing but a message.
  try {
    recordedAt = h.at("recorded").get<std::string>();
    commit = h.at("commit").get<std::string>();
    // Only shown in the log, so a header without it still plays.
    assets = h.value("assets", std::string("?"));
    prefs = h.at("prefs");
    seed = h.at("seed").get<uint64_t>();
    if (!h.at("level").is_null()) level = h.at("level").get<int>();
    autoplay = !h.at("autoplay").is_null();
    if (autoplay) {
      // h is const, where [] on a missing key is undefined; the at("autoplay") above has already
      // proved that it is there.
      ao.levels = h["autoplay"].at("levels").get<int>();
      ao.skill = h["autoplay"].at("skill").get<float>();
    }
    if (!AdsFromJson(h.at("ads"), ads)) return refuse("damaged: its ad settings do not read");
    expected = file.trailer.at("results").get<std::vector<std::string>>();
    expectedHash = file.trailer.at("positionHash").get<std::string>();
  } catch (const nlohmann::json::exception& e) {
    return refuse(std::string("damaged: its header or trailer lacks a field (") + e.what() + ")");
  }
  Log::Info("Replay: " + path + ": " + std::to_string(file.frames.size()) + " frames recorded " + recordedAt +
            " by commit " + commit + " with the assets in " + assets);

  EngineOptions eo;
  // The mode comes from the caller and not the header, so a run recorded in a window can be
  // checked headless. The seed below is the recorded one; options.seed plays no part.
  eo.headless = headless;
  eo.seed = seed;
  eo.assetsDir = options.assetsDir;
  eo.dataDir = "";  // the store and the analytics store in memory: nothing of the player's is touched
  eo.cacheDir = options.cacheDir;
  eo.physics = PhysicsTuning::FromEnvironment();
  Engine engine(eo);
  // Must precede PrepareBoot, so that the boot starts from the recorded prefs.
  if (!PrefsFromJson(prefs, engine.prefs(), why)) return refuse("damaged: " + why);
  AdSdk::Configure(ads);

  PositionHash hash;
  // Before the autopilot, as in a recording, so that both sides sample at the same point of a
  // frame.
  hash.Install(engine);
  std::vector<std::string> lines;
  ao.seed = seed;
  // The pilot is installed for a hand-played recording too, then in Watch mode and without a level
  // limit, so its lines are gathered the same way.
  ao.mode = autoplay ? AutopilotMode::Follow : AutopilotMode::Watch;
  if (!autoplay) ao.levels = 0;
  // Each line is kept for the comparison at the end as well as printed.
  ao.emit = [&lines](const std::string& line) {
    lines.push_back(line);
    PrintLine(line);
  };
  auto pilot = Autopilot::Install(engine, ao);
  const PauseMenu menu = GamePauseMenu();
  ReplayPlayer player(engine, file.frames, menu.onBackToStart);
  if (!PrepareBoot(engine, level)) return 1;

  bool stopped = false;  // the viewer was closed before the end
  if (headless) {
    while (!player.finished() && !engine.quitRequested()) engine.Frame();
  } else {
    WindowOptions wo;
    // The window takes the size of the first recorded frame, held to the same 64 to 8192 range as
    // --window; a recording without frames gets 540x960.
    const Vector2 screen = file.frames.empty() ? Vector2(540, 960) : file.frames.front().screen;
    wo.width = std::clamp(static_cast<int>(screen.x), 64, 8192);
    wo.height = std::clamp(static_cast<int>(screen.y), 64, 8192);
    // A pause from losing focus would be the viewer's and not the recorded player's.
    wo.pauseOnFocusLoss = false;
    wo.pauseMenu = menu;
    wo.title = "Isle Pavers replay " + fs::path(path).filename().string();
    auto window = GameWindow::Create(wo, &why);
    if (!window) {
      // A missing display does not stop the check: the frames are played without a picture.
      Log::Warning("Replay: no window (" + why + "); playing headless");
      while (!player.finished() && !engine.quitRequested()) engine.Frame();
    } else {
      if (auto audio = OpenSoundDevice(engine.resources().assetsDir(), &why))
        engine.SetAudio(std::move(audio));
      Log::Info(
          "Replay: Space pauses, 2 toggles double speed, C the free camera (W/S/A/D/Q/E, drag to turn), "
          "Escape ends");
      bool paused = false, fast = false;
      FreeCamera cam;
      const std::string name = fs::path(path).filename().string();
      std::string shownTitle;
      while (!player.finished() && !engine.quitRequested()) {
        // The title says where the replay is (to the 60 frames: it changes about once a
        // second) and how it is watched.
        std::string title = "Isle Pavers replay " + name + ": frame " +
                            std::to_string(player.played() / 60 * 60) + " of " +
                            std::to_string(player.total()) + " [" +
                            (paused ? "paused"
                             : fast ? "2x"
                                    : "1x") +
                            (cam.on ? ", free camera" : "") + "]";
        // Assigns and sets in one step, so the window is only called when the text has changed.
        if (title != shownTitle) window->SetTitle(shownTitle = title);
        ViewerInput in;
        if (!window->PumpViewerEvents(in)) {
          stopped = true;
          break;
        }
        if (in.togglePause) paused = !paused;
        if (in.toggleSpeed) fast = !fast;
        // While paused no frame is run, but the loop still draws, so the free camera can move
        // around a still picture.
        if (in.toggleCamera) cam.Toggle();
        // Double speed runs two recorded frames per drawn one, each with its own step.
        if (!paused) {
          engine.Frame();
          // The first frame may have been the last, so the end is tested again before the second.
          if (fast && !player.finished() && !engine.quitRequested()) engine.Frame();
        }
        // Uses measured time rather than the recorded step, so the camera flies at the same pace
        // when paused or at double speed.
        if (cam.on) cam.Move(in, window->MeasuredFrameTime());
        // Apply and Restore must enclose the drawing and nothing else: a frame run between them
        // would see the viewer's camera and could go another way.
        cam.Apply();
        window->Render(engine);
        cam.Restore();
        window->Present();
      }
    }
  }
  if (engine.failed()) return 1;
  // A replay closed early has nothing complete to compare, so it ends with 0 and no verdict.
  if (stopped) {
    Log::Info("Replay: stopped at frame " + std::to_string(player.played()) + " of " +
              std::to_string(player.total()));
    return 0;
  }
  // Reached when the game asked to quit while recorded frames were left.
  if (!player.finished()) {
    Log::Error("Replay: the game ended after " + std::to_string(player.played()) + " of " +
               std::to_string(player.total()) +
               " recorded frames; the replay went otherwise than the recording");
    return 1;
  }
  // The texts must match exactly, in number and order.
  if (lines != expected) {
    Log::Error("Replay: the result lines differ from the recorded ones (" + std::to_string(lines.size()) +
               " lines, recorded " + std::to_string(expected.size()) + ")");
    return 1;
  }
  // Catches drift in the racers' paths that the result lines do not show.
  if (hash.Hex() != expectedHash) {
    Log::Error("Replay: the racers went otherwise: position hash " + hash.Hex() + ", recorded " +
               expectedHash);
    return 1;
  }
  Log::Info("Replay: " + std::to_string(player.total()) + " frames played as recorded (position hash " +
            hash.Hex() + ")");
  return 0;
}

}  // namespace isle::app
