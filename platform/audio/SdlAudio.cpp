/*
 * Plays clips through SDL_mixer, with one mixer channel per voice. Open has to succeed first,
 * since it brings up the audio subsystem and the device that loading and playing rely on. LoadClip
 * fills a cache keyed by the path as given, and Play looks only there, so a clip that was not
 * loaded gives -1 instead of a disk read.
 */
#include "audio/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Log.h"

namespace isle {

namespace {
bool OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) return true;
  // Balances the init above, so a second attempt starts the subsystem afresh and reads
  // SDL_AUDIODRIVER again.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return false;
}
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(const std::string& assetsDir, std::string* error) {
  std::unique_ptr<SdlAudio> a(new SdlAudio(assetsDir));
  if (!OpenDevice()) {
    // Copied now, because the second attempt can overwrite SDL's error text.
    std::string why = SDL_GetError();
    // No sound card: the dummy driver still plays (silently) in real time.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!OpenDevice()) {
      if (error) *error = "no sound output: " + why + "; dummy driver: " + SDL_GetError();
      return nullptr;
    }
    Log::Warning("Sound: no sound device (" + why + "), using the dummy driver");
  }
  const char* d = SDL_GetCurrentAudioDriver();
  a->driver_ = d ? d : "?";
  // Dropping the channels the mixer opens with makes its count agree with voices_, which starts at
  // 0.
  Mix_AllocateChannels(0);  // voices are added as they are needed
  return a;
}

std::unique_ptr<AudioOutput> OpenSoundDevice(const std::string& assetsDir, std::string* error) {
  return SdlAudio::Open(assetsDir, error);
}

SdlAudio::~SdlAudio() {
  // Channels stop before their chunks are freed, and the chunks go before the mixer closes.
  Mix_HaltChannel(-1);
  for (auto& [_, chunk] : clips_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudio::FilePath(const std::string& path) const {
  std::filesystem::path p(path);
  if (!p.has_extension()) p += ".wav";
  if (p.is_absolute()) return p.string();
  return (std::filesystem::path(assetsDir_) / p).string();
}

bool SdlAudio::LoadClip(const std::string& path) {
  if (auto it = clips_.find(path); it != clips_.end()) return it->second != nullptr;
  Mix_Chunk* chunk = Mix_LoadWAV(FilePath(path).c_str());
  if (!chunk)
    Log::Warning("Sound: cannot load " + path + " from " + FilePath(path) + ": " + Mix_GetError() +
                 "; it stays silent");
  clips_[path] = chunk;  // a failed load is remembered and not retried
  return chunk != nullptr;
}

int SdlAudio::Play(const std::string& path) {
  auto it = clips_.find(path);
  if (it == clips_.end() || !it->second) return -1;
  int voice = -1;
  for (int i = 0; i < voices_; ++i)
    if (!Mix_Playing(i)) {
      voice = i;
      break;
    }
  if (voice < 0) {
    voice = voices_;
    voices_ = Mix_AllocateChannels(voices_ + 1);
    // The mixer returns the count it really has: with 2 voices the new one is index 2, valid only
    // if the count became 3.
    if (voice >= voices_) return -1;
  }
  return Mix_PlayChannel(voice, it->second, 0) < 0 ? -1 : voice;
}

bool SdlAudio::IsPlaying(int voice) const { return voice >= 0 && voice < voices_ && Mix_Playing(voice); }

}  // namespace isle
