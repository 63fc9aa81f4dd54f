// Sound output through SDL2_mixer on the dummy driver (no sound card needed): the
// seven clips load, voices grow only when every voice is busy and are reused after.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/SdlAudio.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

TEST(SdlAudio, SevenClipsVoicesGrowOnDemandAndAreReused) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto audio = SdlAudio::Open(test::GameAssetsDir(), &error);
  ASSERT_TRUE(audio) << error;
  for (const char* clip : {"audio/click", "audio/get_skin", "audio/brick", "audio/forbid", "audio/drop",
                           "audio/die", "audio/win"})
    EXPECT_TRUE(audio->LoadClip(clip)) << clip;
  EXPECT_EQ(audio->voiceCount(), 0) << "no voice before the first sound";

  test::TestEngine te;  // only for the log sink
  EXPECT_FALSE(audio->LoadClip("audio/missing")) << "a missing file is refused";
  EXPECT_EQ(audio->Play("audio/missing"), -1);
  EXPECT_EQ(audio->Play("audio/never_loaded"), -1);

  // Two at once: two voices.
  int a = audio->Play("audio/win");
  int b = audio->Play("audio/click");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(audio->voiceCount(), 2);
  EXPECT_TRUE(audio->IsPlaying(a));

  // The dummy driver plays in real time: the 30 ms click ends long before the win
  // fanfare, so the next sound takes the click's voice instead of a new one.
  for (int i = 0; i < 100 && audio->IsPlaying(b); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(audio->IsPlaying(b)) << "the click did not end";
  ASSERT_TRUE(audio->IsPlaying(a)) << "the fanfare ended too early for this check";
  EXPECT_EQ(audio->Play("audio/brick"), 1);
  EXPECT_EQ(audio->voiceCount(), 2);
  EXPECT_FALSE(audio->IsPlaying(7));
}

}  // namespace
}  // namespace isle
