#pragma once
// Sound output through SDL2_mixer: clips loaded once from the assets folder
// ("audio/click" is assets/audio/click.wav), each played once on the first free
// voice; when every voice is busy a new one is added (voices only grow). With no
// sound card the dummy driver is used, so playback still runs in real time.
#include <map>
#include <memory>
#include <string>

#include "platform/Audio.h"

struct Mix_Chunk;

namespace isle {

class SdlAudio : public AudioOutput {
 public:
  // Opens the sound device (or the dummy driver); null with *error when neither works.
  static std::unique_ptr<SdlAudio> Open(const std::string& assetsDir, std::string* error);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool LoadClip(const std::string& path) override;
  int Play(const std::string& path) override;
  bool IsPlaying(int voice) const override;
  int voiceCount() const override { return voices_; }
  // The driver in use ("pulseaudio", "alsa", "dummy", ...).
  const std::string& driver() const { return driver_; }

 private:
  explicit SdlAudio(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}
  std::string FilePath(const std::string& path) const;
  std::string assetsDir_;
  std::string driver_;
  std::map<std::string, Mix_Chunk*> clips_;
  int voices_ = 0;
};

}  // namespace isle
