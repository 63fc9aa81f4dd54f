// The sound player: the sound switch, voice reuse, missing clips.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/SettingSaver.h"
#include "platform/Audio.h"
#include "platform/World.h"
#include "services/AudioMgr.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

using GameSaveData::SettingSaver;

// Every test gets its own engine and log. The log is declared last, so it captures nothing of the
// engine's start and is destroyed before the engine.
class AudioMgrTest : public ::testing::Test {
 protected:
  AudioMgr* NewPlayer() { return engine->world().CreateObject("Audio")->AddComponent<AudioMgr>(); }
  // The cast to a reference throws std::bad_cast if the engine's output is not a SilentAudio or
  // derived from it.
  SilentAudio& silent() { return dynamic_cast<SilentAudio&>(engine->audio()); }

  test::TestEngine engine;
  LogCapture log;
};

TEST_F(AudioMgrTest, CreationLoadsTheSevenClipsInIdOrder) {
  AudioMgr* player = NewPlayer();
  EXPECT_EQ(AudioMgr::Instance.get(), player);
  const char* paths[] = {"audio/click", "audio/get_skin", "audio/brick", "audio/forbid",
                         "audio/drop",  "audio/die",      "audio/win"};
  // The index is the clip's id. The loop runs to AudioConst::Count, so a new clip needs its path
  // in the array above as well, or the loop reads past its end.
  for (int i = 0; i < AudioConst::Count; ++i) {
    EXPECT_EQ(player->audioClips[i].path, paths[i]);
    EXPECT_TRUE(player->audioClips[i].loaded);
  }
  EXPECT_TRUE(log.Has("音效長度:7"));
}

TEST_F(AudioMgrTest, SoundOffPlaysNothingAndCreatesNoVoice) {
  NewPlayer();
  SettingSaver::SetAudioOpen(false);
  for (int id = 0; id < AudioConst::Count; ++id) AudioMgr::PlayEffect(id);
  EXPECT_EQ(engine->audio().voiceCount(), 0);
  // Switching back on takes effect with the next effect.
  SettingSaver::SetAudioOpen(true);
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  EXPECT_EQ(engine->audio().voiceCount(), 1);
}

TEST_F(AudioMgrTest, TwoEffectsInOneFrameUseTwoVoicesAndALaterOneReusesTheFirst) {
  NewPlayer();
  AudioMgr::PlayEffect(AudioConst::AudioGetBrick);
  AudioMgr::PlayEffect(AudioConst::AudioForbid);
  ASSERT_EQ(silent().voiceCount(), 2);
  EXPECT_TRUE(silent().IsPlaying(0));
  EXPECT_TRUE(silent().IsPlaying(1));
  EXPECT_EQ(silent().voices()[0].clip, "audio/brick");
  EXPECT_EQ(silent().voices()[1].clip, "audio/forbid");
  // No frame ran between the two effects, so the second found voice 0 busy. Here both get up to
  // 120 frames, two seconds, to end; then the next effect must take voice 0 and leave the count at
  // 2.
  ASSERT_TRUE(engine.RunUntil([&] { return !silent().IsPlaying(0) && !silent().IsPlaying(1); }, 120));
  AudioMgr::PlayEffect(AudioConst::AudioWin);
  EXPECT_EQ(silent().voiceCount(), 2);
  EXPECT_EQ(silent().voices()[0].clip, "audio/win");
  EXPECT_TRUE(silent().IsPlaying(0));
}

// An output that cannot read one clip.
class OneClipMissing : public SilentAudio {
 public:
  bool LoadClip(const std::string& path) override {
    if (path == "audio/win") return false;
    return SilentAudio::LoadClip(path);
  }
};

TEST_F(AudioMgrTest, MissingClipBadIdAndGonePlayerPlayNothing) {
  // The output is replaced before the player exists, because the clips are loaded when the player
  // is created.
  engine->SetAudio(std::make_unique<OneClipMissing>());
  AudioMgr* player = NewPlayer();
  EXPECT_FALSE(player->audioClips[AudioConst::AudioWin].loaded);
  AudioMgr::PlayEffect(AudioConst::AudioWin);
  EXPECT_EQ(engine->audio().voiceCount(), 0);
  // The valid ids run from 0 to 6, so 7 is the first one past the end and -1 the first one below.
  AudioMgr::PlayEffect(7);
  AudioMgr::PlayEffect(-1);
  EXPECT_EQ(engine->audio().voiceCount(), 0);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 2);
  // PlayEffect is static and can be called without a player; once the object is destroyed it must
  // do nothing.
  scene::Destroy(player->gameObject());
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  EXPECT_EQ(engine->audio().voiceCount(), 0);
}

TEST_F(AudioMgrTest, TheLastCreatedPlayerServes) {
  NewPlayer();
  AudioMgr* second = NewPlayer();
  EXPECT_EQ(AudioMgr::Instance.get(), second);
  AudioMgr::PlayEffect(AudioConst::AudioClick);
  // One voice, not two: the first player still exists but does not play along.
  EXPECT_EQ(engine->audio().voiceCount(), 1);
}

}  // namespace
}  // namespace isle
