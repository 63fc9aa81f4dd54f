// The HUD's countdown number during the start of a real level.
#include <gtest/gtest.h>

#include "platform/ui/Text.h"
#include "screens/CountDownView.h"
#include "screens/GameUI.h"
#include "screens/ScreenScene.h"

namespace isle::test {
namespace {

// TextAt takes the seconds already elapsed and rounds what remains of three up: 0.5 leaves 2.5 and
// shows "3", while exactly 1.0 leaves 2 and shows "2". From 3.0 on the start word stays.
TEST(CountDownViewTest, SecondsLeftRoundedUpThenTheStartWord) {
  CountDownView v;
  struct Case {
    float t;
    const char* text;
  } cases[] = {{0, "3"},    {0.5f, "3"},     {1.0f, "2"},    {1.99f, "2"},
               {2.5f, "1"}, {3.0f, "开始!"}, {3.9f, "开始!"}};
  for (const Case& c : cases) EXPECT_EQ(v.TextAt(c.t), c.text) << c.t;
}

TEST(CountDownViewTest, HudCountsDownWhileTheRobotsWait) {
  ScreenScene s;
  ASSERT_TRUE(s.loaded());
  s.Prepare();
  GameUI* hud = OpenScreen<GameUI>("GameUI");
  ASSERT_TRUE(hud && hud->timerCountDown);
  Text* number = hud->timerCountDown->GetComponent<Text>();
  s.ui().Pop();
  s.mgr().StartGame();
  ASSERT_TRUE(s.RunUntil([&] { return hud->timerCountDown->activeSelf(); }, 600));
  std::vector<std::string> seen;
  while (hud->timerCountDown && hud->timerCountDown->activeSelf() && seen.size() < 400) {
    s.Frame();
    // Only changes are recorded, so the many frames showing "3" give one entry, and a number that
    // came back later would add another and break the comparison below.
    if (seen.empty() || seen.back() != number->text) seen.push_back(number->text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "开始!"}));
  // Play has already begun once the countdown object is hidden.
  EXPECT_EQ(s.mgr().gameState, GameState::Play);
}

}  // namespace
}  // namespace isle::test
