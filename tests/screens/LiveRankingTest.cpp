// The HUD's live ranking on a start line with fewer stands than ranking rows.
#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "racers/Player.h"
#include "screens/GameUI.h"
#include "screens/ScreenParts.h"
#include "screens/ScreenScene.h"

namespace isle::test {
namespace {

TEST(LiveRankingTest, MissingRowsStayEmptyWithTwoRacers) {
  ScreenScene s(1, 2);  // two stands: the player and one robot
  ASSERT_TRUE(s.loaded());
  s.Prepare();
  s.ui().Pop();
  ASSERT_TRUE(s.Play());
  ASSERT_EQ(s.mgr().roleRanks.size(), 2u);
  s.Frame(3);
  GameUI* hud = OpenScreen<GameUI>("GameUI");
  ASSERT_TRUE(hud);
  EXPECT_FALSE(hud->rankNames[0]->text.empty());
  EXPECT_FALSE(hud->rankNames[1]->text.empty());
  EXPECT_EQ(hud->rankNames[2]->text, "");
  EXPECT_FALSE(screen::IsShown(hud->myRankBgs[2]));
  EXPECT_FALSE(screen::IsShown(hud->otherRankBgs[2]));
  EXPECT_EQ(hud->rankNames[3]->text, s.mgr().player->roleName);
}

}  // namespace
}  // namespace isle::test
