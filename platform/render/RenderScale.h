#pragma once
// Chooses the share of the window's resolution the 3D scene is drawn at, from the
// measured frame times: a slow frame costs mostly its pixels on a software or phone
// GPU, so drawing fewer of them and scaling the picture up buys the frame rate back.
// The screens are drawn over it at full resolution and stay sharp.
//
// Automatic: every window of frames at one scale gives a median frame time (a
// level load or a shader build is one long frame and does not count). Over the budget
// by 15 % the scale drops at once to about what fits (a frame's cost grows with its
// pixels, the square of the scale), never below kMin. Under 3/4 of the budget it
// rises a step after a short hold; keeping up but not fast (a frame pinned to the
// display's refresh tells nothing of its headroom) only after a long hold, to find
// out whether the higher scale fits now. A rise that has to be taken back soon
// returns to the scale before it and doubles both holds (up to 80 s), so a scene at
// the edge settles instead of flickering; a rise that holds halves them again.
namespace isle::render {

class RenderScaleControl {
 public:
  static constexpr float kMin = 0.6f;
  static constexpr float kMax = 1.0f;

  // budget: the wanted frame time in seconds.
  explicit RenderScaleControl(float budget = 1.0f / 60.0f);

  // A fixed scale (clamped to kMin..kMax), or automatic again with 0.
  void SetFixed(float scale);
  bool automatic() const { return fixed_ <= 0; }
  float scale() const { return automatic() ? steps_ * kStep : fixed_; }

  // The measured time of a frame drawn at scale(); true when the scale changed.
  bool Feed(float seconds);

 private:
  static constexpr float kStep = 0.05f;
  static constexpr int kMinSteps = 12, kMaxSteps = 20;  // kMin and kMax in steps
  static constexpr int kSettleFrames = 3;               // not measured after a change
  static constexpr int kWindow = 30;                    // frames per measurement
  static constexpr int kShortHold = 60, kLongHold = 300, kHoldCap = 4800;
  static constexpr int kRecentRise = 600;  // a drop this soon after a rise undoes it

  void Change(int steps);

  float budget_;
  float fixed_ = 0;
  int steps_ = kMaxSteps;
  int settle_ = kSettleFrames;
  int count_ = 0;
  float window_[kWindow] = {};
  int sinceChange_ = 0;  // frames at this scale
  static constexpr int kNoRise = 1 << 30;
  int sinceRise_ = kNoRise;  // frames since a rise that still stands
  int beforeRise_ = kMaxSteps;
  int shortHold_ = kShortHold, longHold_ = kLongHold;
};

}  // namespace isle::render
