#pragma once
// The sound player: a behaviour on a scene object that loads the seven effect clips
// when it is created and plays one on request while the player's sound setting is
// on. Callers anywhere use the static PlayEffect(AudioConst id); the most recently
// created sound player serves it. Effects play on the engine's sound output, each on
// the first voice that is free, a new voice when all are busy (voices only grow).
// No per-frame work.
#include <array>
#include <string>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"
#include "services/AudioConst.h"

namespace isle {

// A sound clip by resource path; not loaded when the output could not read it.
struct AudioClip {
  std::string path;
  bool loaded = false;
};

class AudioMgr : public Behaviour {
 public:
  ISLE_TYPE(AudioMgr)

  // The most recently created sound player (none once its scene is gone).
  static Ref<AudioMgr> Instance;
  // The clips, indexed by effect id.
  std::array<AudioClip, AudioConst::Count> audioClips;

  // Plays one effect if sound is on; an id outside 0..6 is ignored with a warning.
  static void PlayEffect(int effectId);

  // Resource path of each effect's clip, in id order.
  static const std::array<const char*, AudioConst::Count> ClipPaths;

  void OnCreate() override;

 private:
  // Plays a clip on a free voice; a clip that is not loaded is skipped.
  static void Play(const AudioClip& ac);
};

}  // namespace isle
