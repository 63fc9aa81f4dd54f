#include "render/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace isle::render {

namespace {
constexpr float kSlow = 1.15f;  // a median over budget x this is too slow
constexpr float kFast = 0.75f;  // under budget x this a step up fits easily
constexpr float kKeepingUp = 1.05f;
}  // namespace

RenderScaleControl::RenderScaleControl(float budget) : budget_(budget > 0 ? budget : 1.0f / 60.0f) {}

void RenderScaleControl::SetFixed(float scale) {
  fixed_ = scale <= 0 ? 0 : std::clamp(scale, kMin, kMax);
  count_ = 0;
  settle_ = kSettleFrames;
}

void RenderScaleControl::Change(int steps) {
  steps = std::clamp(steps, kMinSteps, kMaxSteps);
  if (steps > steps_) {
    beforeRise_ = steps_;
    sinceRise_ = 0;
  } else {
    sinceRise_ = kNoRise;
  }
  steps_ = steps;
  settle_ = kSettleFrames;
  sinceChange_ = 0;
  count_ = 0;
}

bool RenderScaleControl::Feed(float seconds) {
  if (!automatic()) return false;
  ++sinceChange_;
  if (sinceRise_ < kNoRise && ++sinceRise_ == kRecentRise) {
    // The rise held: the next one may come sooner.
    shortHold_ = std::max(kShortHold, shortHold_ / 2);
    longHold_ = std::max(kLongHold, longHold_ / 2);
  }
  if (settle_ > 0) {
    --settle_;
    return false;
  }
  if (!(seconds >= 0) || !std::isfinite(seconds)) return false;
  window_[count_++] = seconds;
  if (count_ < kWindow) return false;
  count_ = 0;
  std::nth_element(window_, window_ + kWindow / 2, window_ + kWindow);
  const float median = window_[kWindow / 2];
  const int before = steps_;
  if (median > budget_ * kSlow && steps_ > kMinSteps) {
    if (sinceRise_ < kRecentRise) {
      // The last rise did not hold: back to where it came from, and wait twice as
      // long before the next one.
      shortHold_ = std::min(shortHold_ * 2, kHoldCap);
      longHold_ = std::min(longHold_ * 2, kHoldCap);
      Change(beforeRise_);
    } else {
      // The scene got heavier. Pixels cost about the square of the scale: go to what
      // fits, at least one step; what earlier rises found out no longer holds.
      const float fits = scale() * std::sqrt(budget_ / median);
      shortHold_ = kShortHold, longHold_ = kLongHold;
      Change(std::min(steps_ - 1, static_cast<int>(std::floor(fits / kStep + 1e-3f))));
    }
  } else if (steps_ < kMaxSteps && median <= budget_ * kKeepingUp) {
    const int hold = median < budget_ * kFast ? shortHold_ : longHold_;
    if (sinceChange_ >= hold) Change(steps_ + 1);
  }
  return steps_ != before;
}

}  // namespace isle::render
