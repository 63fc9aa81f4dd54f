/*
 * Keeps each switch as an integer preference, so a stored 2 reads as on and a stored -1 as off.
 */
#include "core/SettingSaver.h"

#include "platform/Prefs.h"

namespace isle::GameSaveData {

bool SettingSaver::IsAudioOpen() { return Prefs::GetInt("SettingAudio", 1) > 0; }
void SettingSaver::SetAudioOpen(bool open) { Prefs::SetInt("SettingAudio", open ? 1 : 0); }
bool SettingSaver::IsVibrateOpen() { return Prefs::GetInt("SettingVibrate", 1) > 0; }
void SettingSaver::SetVibrateOpen(bool open) { Prefs::SetInt("SettingVibrate", open ? 1 : 0); }

}  // namespace isle::GameSaveData
