/*
 * Records what each engine frame was given and feeds it back later, through the engine's frame
 * tap; it also turns the saved values into JSON and back. In both classes BeforeFrame handles the
 * time step, screen, pause and events, and AtInput the input of the same frame, so the two must be
 * called in that order. The recorder adds a frame in the first step, while the player moves to the
 * next one in the second.
 */
#include <bit>

#include "platform/Log.h"
#include "platform/Replay.h"
#include "platform/ads/AdOverlay.h"
#include "render/UiText.h"

namespace isle {

namespace {
// The recorder that Note writes to, or null when none is alive. Each recorder remembers the one
// before it and puts it back when it goes.
ReplayRecorder* g_recorder = nullptr;

constexpr char kHex[] = "0123456789abcdef";
std::string ToHex(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) out.push_back(kHex[c >> 4]), out.push_back(kHex[c & 15]);
  return out;
}
bool FromHex(const std::string& text, std::string& out) {
  if (text.size() % 2) return false;
  out.clear();
  // Takes lower-case digits only, which is what ToHex writes.
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}
}  // namespace

// ---------------------------------------------------------------- saved values

// Each value as [key, type, value]: integers and reals as JSON numbers (a real that
// JSON cannot hold exactly travels as its bits), texts and blobs as hex, so names
// that are not UTF-8 come back byte for byte.
nlohmann::json PrefsToJson(PrefsStore& store) {
  nlohmann::json out = nlohmann::json::array();
  for (const PrefsStore::RawValue& v : store.ExportRaw()) {
    nlohmann::json value;
    if (v.type == 1) value = v.i;
    // Every real travels as its 64 bits in an unsigned integer, so 1.0 is stored as
    // 4607182418800017408. PrefsFromJson therefore asks for an unsigned number for this type.
    if (v.type == 2) value = std::bit_cast<uint64_t>(v.r);
    if (v.type == 3 || v.type == 4) value = ToHex(v.bytes);
    out.push_back({ToHex(v.key), v.type, value});
  }
  return out;
}

bool PrefsFromJson(const nlohmann::json& values, PrefsStore& store, std::string& why) {
  if (!values.is_array()) {
    why = "its saved values are not a list";
    return false;
  }
  std::vector<PrefsStore::RawValue> raw;
  for (const nlohmann::json& e : values) {
    PrefsStore::RawValue v;
    // The order matters: the shape is tested before the elements are looked at, and the key's type
    // before it is read as text.
    bool ok = e.is_array() && e.size() == 3 && e[0].is_string() && e[1].is_number_integer() &&
              FromHex(e[0].get<std::string>(), v.key);
    if (ok) {
      v.type = e[1].get<int>();
      const nlohmann::json& x = e[2];
      if (v.type == 1 && x.is_number_integer())
        v.i = x.get<int64_t>();
      else if (v.type == 2 && x.is_number_unsigned())
        v.r = std::bit_cast<double>(x.get<uint64_t>());
      else if ((v.type == 3 || v.type == 4) && x.is_string())
        ok = FromHex(x.get<std::string>(), v.bytes);
      else
        ok = false;
    }
    if (!ok) {
      why = "a saved value in it is damaged: " +
            e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return false;
    }
    raw.push_back(std::move(v));
  }
  // Reached only when every entry was sound, so a damaged list leaves the store untouched.
  store.ImportRaw(raw);
  return true;
}

// ---------------------------------------------------------------- recording

ReplayRecorder::ReplayRecorder(Engine& engine) : engine_(engine), previous_(g_recorder) {
  g_recorder = this;
  engine_.SetFrameTap(this);
}

ReplayRecorder::~ReplayRecorder() {
  // Lets go of the tap only if it is still this one, so a tap set later stays in place.
  if (engine_.frameTap() == this) engine_.SetFrameTap(nullptr);
  if (g_recorder == this) g_recorder = previous_;
}

void ReplayRecorder::Note(ReplayEventKind kind, const std::string& text) {
  // Without a recorder the event is dropped; otherwise it waits in pending_ for the next
  // BeforeFrame.
  if (g_recorder) g_recorder->pending_.push_back({kind, text});
}

void ReplayRecorder::BeforeFrame(Engine& engine, float& dt) {
  ReplayFrame f;
  f.dt = dt;
  f.screen = engine.input().screenSize();
  f.paused = engine.paused();
  f.events = std::move(pending_);
  // A moved-from vector need not be empty, so it is cleared to keep events out of the next frame.
  pending_.clear();
  frames_.push_back(std::move(f));
}

void ReplayRecorder::AtInput(Engine& engine) {
  // There is no frame to fill if recording began between the two steps of a frame.
  if (!frames_.empty()) frames_.back().input = engine.input().pending();
}

// ---------------------------------------------------------------- playing back

ReplayPlayer::ReplayPlayer(Engine& engine, const std::vector<ReplayFrame>& frames,
                           std::function<void(Engine&)> onBackToStart)
    : engine_(engine), frames_(frames), onBackToStart_(std::move(onBackToStart)) {
  engine_.SetFrameTap(this);
}

ReplayPlayer::~ReplayPlayer() {
  if (engine_.frameTap() == this) engine_.SetFrameTap(nullptr);
}

void ReplayPlayer::BeforeFrame(Engine& engine, float& dt) {
  // Once the recording has run out, the engine keeps its own time step and input.
  if (next_ >= frames_.size()) return;
  const ReplayFrame& f = frames_[next_];
  // dt is a reference, so this replaces the time step of the caller.
  dt = f.dt;
  engine.input().setScreenSize(f.screen);
  engine.SetPaused(f.paused);
  // Events come after the screen size and pause state are set, in the order they were noted.
  for (const ReplayEvent& e : f.events) {
    switch (e.kind) {
      case ReplayEventKind::CloseVideo:
        AdOverlay::Close();
        break;
      case ReplayEventKind::TypeText:
        render::UiTypeText(engine, e.text);
        break;
      case ReplayEventKind::Backspace:
        render::UiBackspace(engine);
        break;
      case ReplayEventKind::Submit:
        render::UiSubmit(engine);
        break;
      case ReplayEventKind::BackToStart:
        if (onBackToStart_) onBackToStart_(engine);
        break;
    }
  }
}

void ReplayPlayer::AtInput(Engine& engine) {
  if (next_ >= frames_.size()) return;
  engine.input().Feed(frames_[next_].input);
  // Moves on here and not in BeforeFrame, because both steps must use the same recorded frame.
  ++next_;
}

}  // namespace isle
