/*
 * Loads the effect clips when the component is created and plays them by id through the engine's
 * sound output. OnCreate publishes the object in Instance; the static PlayEffect finds its clip
 * table there.
 */
#include "services/AudioMgr.h"

#include "core/SettingSaver.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace isle {

ISLE_COMPONENT(AudioMgr)

Ref<AudioMgr> AudioMgr::Instance;

const std::array<const char*, AudioConst::Count> AudioMgr::ClipPaths = {
    "audio/click", "audio/get_skin", "audio/brick", "audio/forbid", "audio/drop", "audio/die", "audio/win"};

void AudioMgr::OnCreate() {
  Instance = this;
  AudioOutput& out = Engine::Current().audio();
  audioClips = {};
  for (int i = 0; i < AudioConst::Count; ++i) {
    audioClips[i].path = ClipPaths[i];
    // A failed load is only remembered; Play then skips that clip while the others still work.
    audioClips[i].loaded = out.LoadClip(ClipPaths[i]);
  }
  Log::Info("音效長度:" + std::to_string(audioClips.size()));
}

void AudioMgr::PlayEffect(int effectId) {
  // Tested first, so with sound off even a bad id passes without a warning.
  if (!GameSaveData::SettingSaver::IsAudioOpen()) return;
  AudioMgr* self = Instance.get();
  if (!self) return;  // no sound player in this scene
  // Guards the array index below.
  if (effectId < 0 || effectId >= AudioConst::Count) {
    Log::Warning("AudioMgr: no effect " + std::to_string(effectId));
    return;
  }
  Play(self->audioClips[effectId]);
}

void AudioMgr::Play(const AudioClip& ac) {
  if (!ac.loaded) return;
  // The output takes the first voice that is not playing, or adds one.
  Engine::Current().audio().Play(ac.path);
}

}  // namespace isle
