#include "platform/Debug.h"

#include <algorithm>

#include "platform/Engine.h"

namespace isle {

namespace Debug {
namespace {
std::vector<DebugLine>& Store() {
  static std::vector<DebugLine> lines;
  return lines;
}
bool recording = false;
void Prune() {
  auto& lines = Store();
  if (!Engine::HasCurrent()) return;
  const double now = Engine::Current().time();
  const long long frame = Engine::Current().frameCount();
  // A line stays for the frame it was drawn in and until its time is up.
  std::erase_if(lines, [&](const DebugLine& l) { return l.frame < frame && l.until < now; });
}
}  // namespace

void DrawLine(Vector3 from, Vector3 to, Color color, float seconds) {
  if (!recording) return;
  auto& lines = Store();
  double now = Engine::HasCurrent() ? Engine::Current().time() : 0;
  long long frame = Engine::HasCurrent() ? Engine::Current().frameCount() : 0;
  // The first line of a frame drops the expired ones, so a run without a window
  // (where nobody reads them) keeps only the lines still alive instead of filling
  // the store up to its cap and scanning it at every line.
  static long long prunedFrame = -1;
  if (frame != prunedFrame && !lines.empty()) {
    prunedFrame = frame;
    Prune();
  }
  if (lines.size() >= MaxLines) {
    Prune();
    if (lines.size() >= MaxLines) lines.erase(lines.begin(), lines.begin() + lines.size() / 4);
  }
  lines.push_back({from, to, color, now + std::max(0.0f, seconds), frame});
}

void DrawRay(Vector3 from, Vector3 direction, Color color, float seconds) {
  DrawLine(from, from + direction, color, seconds);
}

const std::vector<DebugLine>& Lines() {
  Prune();
  return Store();
}

void ClearLines() { Store().clear(); }

void SetRecording(bool on) {
  if (recording && !on) Store().clear();
  recording = on;
}

bool Recording() { return recording; }
}  // namespace Debug

}  // namespace isle
