#pragma once
// The player's switches in the preferences store: sound effects and vibration,
// stored as 1 or 0 and on whenever the stored value is above 0 (default 1).
namespace isle::GameSaveData {

class SettingSaver {
 public:
  SettingSaver() = delete;
  static bool IsAudioOpen();  // "SettingAudio"
  static void SetAudioOpen(bool open);
  static bool IsVibrateOpen();  // "SettingVibrate"
  static void SetVibrateOpen(bool open);
};

}  // namespace isle::GameSaveData
