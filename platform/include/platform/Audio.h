#pragma once
// Sound output: clips by resource path ("audio/click"), played once on a voice.
// Headless and in tests the silent backend still reports which voice plays what.
#include <memory>
#include <string>
#include <vector>
namespace isle {
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Loads a clip once; false when it cannot be read.
  virtual bool LoadClip(const std::string& path) = 0;
  // Plays the clip once on a free voice (a new voice when all are busy); the voice
  // index, or -1 when the clip is not loaded.
  virtual int Play(const std::string& path) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  virtual int voiceCount() const = 0;
  // Advances silent playback (the real backend plays in real time).
  virtual void Update(float /*dt*/) {}
};
// Plays nothing; a clip "lasts" its file's duration (or 0.3 s) on its voice.
class SilentAudio : public AudioOutput {
 public:
  bool LoadClip(const std::string& path) override;
  int Play(const std::string& path) override;
  bool IsPlaying(int voice) const override;
  int voiceCount() const override { return static_cast<int>(voices_.size()); }
  void Update(float dt) override;
  struct Voice {
    std::string clip;
    float remaining = 0;
  };
  const std::vector<Voice>& voices() const { return voices_; }

 private:
  std::vector<std::string> clips_;
  std::vector<Voice> voices_;
};
// The sound card through SDL2_mixer (its dummy driver when there is no card), clips
// read from assetsDir; null with *error when neither opens.
std::unique_ptr<AudioOutput> OpenSoundDevice(const std::string& assetsDir, std::string* error);
}  // namespace isle
