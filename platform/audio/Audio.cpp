/*
 * Stands in for sound output without making any: a loaded clip is only a remembered name, and a
 * voice is a countdown that Update runs down to zero.
 */
#include "platform/Audio.h"

#include <algorithm>
namespace isle {
bool SilentAudio::LoadClip(const std::string& path) {
  if (std::find(clips_.begin(), clips_.end(), path) == clips_.end()) clips_.push_back(path);
  return true;
}
int SilentAudio::Play(const std::string& path) {
  if (std::find(clips_.begin(), clips_.end(), path) == clips_.end()) return -1;
  for (size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].remaining <= 0) {
      // The voice counts as playing for 0.3 of Update's time, whatever the clip.
      voices_[i] = {path, 0.3f};
      return static_cast<int>(i);
    }
  voices_.push_back({path, 0.3f});
  return static_cast<int>(voices_.size()) - 1;
}
bool SilentAudio::IsPlaying(int voice) const {
  return voice >= 0 && voice < voiceCount() && voices_[voice].remaining > 0;
}
void SilentAudio::Update(float dt) {
  for (auto& v : voices_) v.remaining = std::max(0.0f, v.remaining - dt);
}
}  // namespace isle
