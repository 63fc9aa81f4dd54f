#pragma once
// Debug lines: game code draws them (the ground probes, robots' search sectors); the
// window shows them while the debug view is on (F1). A line lasts `seconds` of game
// time, or one frame when seconds is 0. Lines are kept only while recording is on (the
// window turns it on with the debug view); otherwise drawing one costs nothing.
#include <vector>

#include "platform/Math.h"

namespace isle {

struct DebugLine {
  Vector3 from, to;  // world metres
  Color color;
  double until = 0;     // game time when it goes
  long long frame = 0;  // frame it was drawn in
};

namespace Debug {
void DrawLine(Vector3 from, Vector3 to, Color color = Color::white(), float seconds = 0);
void DrawRay(Vector3 from, Vector3 direction, Color color = Color::white(), float seconds = 0);
// Lines still alive at the current frame (expired ones are dropped first).
const std::vector<DebugLine>& Lines();
void ClearLines();
// Off by default: a run without a window, or with the debug view off, keeps no lines.
void SetRecording(bool on);
bool Recording();
// At most this many lines are kept; the oldest go first.
inline constexpr size_t MaxLines = 20000;
}  // namespace Debug

}  // namespace isle
