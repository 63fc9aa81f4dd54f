// The start line's stands and the finish area's places and score blocks.
#include <gtest/gtest.h>

#include "core/LevelEnd.h"
#include "core/LevelStart.h"
#include "core/MatchFixture.h"
#include "platform/Log.h"
#include "racers/Robot.h"

namespace isle::test {
namespace {

// Checks how a level's start line gathers its stand points and how the finish area reveals score
// blocks and hands out places. The start line and score block tests load a scene, run a first
// frame so that the components set themselves up, and read the result through the GameMgr; the
// ranking test calls LevelEnd directly in a bare world. This helper turns the collected stands
// into names, so that one assertion compares both membership and order.
std::vector<std::string> StandNames(const LevelStart& ls) {
  std::vector<std::string> out;
  for (auto& s : ls.standTrans) out.push_back(s->name);
  return out;
}

TEST(LevelStartTest, NestedGroupsAndInactiveStands) {
  LogCapture log;
  MatchScene s(ReadTestScene("MatchLevel"), 1);
  s.Prepare();
  ASSERT_TRUE(s.mgr().levelStart);
  // The inner "Stands" groups Stand3 and Stand4; StandOff is inactive.
  EXPECT_EQ(StandNames(*s.mgr().levelStart),
            (std::vector<std::string>{"Stand0", "Stand1", "Stand2", "Stand3", "Stand4", "Stand5", "Stand6",
                                      "Stand7"}));
  // The count logged includes both "Stands" nodes.
  EXPECT_TRUE(log.Has("关卡起点 Points:10"));
}

// The child names run backwards from e to a, so a list sorted by name would fail here.
TEST(LevelStartTest, FiveChildrenInChildOrder) {
  LogCapture log;
  TestEngine eng;
  ASSERT_TRUE(eng.LoadSceneText(R"({"objects":[
    {"name":"GameMgr","components":[{"type":"GameMgr"}]},
    {"name":"Start","components":[{"type":"LevelStart"}],"children":[
      {"name":"Stands","children":[{"name":"e"},{"name":"d"},{"name":"c"},{"name":"b"},{"name":"a"}]}]}]})"));
  eng->Frame();
  LevelStart* ls = GameMgr::Instance()->levelStart.get();
  ASSERT_TRUE(ls);
  EXPECT_EQ(StandNames(*ls), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  // Six is the five children plus the Stands node itself, which is counted in the log but is not a
  // stand.
  EXPECT_TRUE(log.Has("关卡起点 Points:6"));
}

TEST(LevelStartTest, MissingStandsNodeIsReported) {
  LogCapture log;
  TestEngine eng;
  ASSERT_TRUE(eng.LoadSceneText(R"({"objects":[
    {"name":"GameMgr","components":[{"type":"GameMgr"}]},
    {"name":"Start","components":[{"type":"LevelStart"}],"children":[{"name":"Stand"}]}]})"));
  eng->Frame();
  ASSERT_TRUE(GameMgr::Instance()->levelStart);
  // Without a Stands group the LevelStart still registers, with zero stands and an error in the
  // log.
  EXPECT_EQ(GameMgr::Instance()->levelStart->StandCount(), 0);
  EXPECT_TRUE(log.Has("关卡起点 Points:0"));
  EXPECT_GE(log.CountLevel(LogLevel::Error), 1);
}

TEST(LevelEndTest, ScoreBlocksLabelledHiddenThenRevealedInTurn) {
  MatchScene s(ReadTestScene("MatchLevel"), 1);
  s.Prepare();
  LevelEnd* le = s.mgr().levelEnd.get();
  ASSERT_TRUE(le);
  ASSERT_EQ(le->scoreEnds.size(), 4u);
  const char* labels[] = {"X1", "X2", "X3", "X4"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(le->scoreEnds[i]->factorIndex, i);
    EXPECT_EQ(le->scoreEnds[i]->LabelText(), labels[i]);
    EXPECT_FALSE(le->scoreEnds[i]->gameObject()->activeSelf());
    EXPECT_EQ(le->scoreEnds[i]->gameObject()->tag, "EndScore");
  }
  s.mgr().GameSprint();
  // Read after GameSprint and before the next frame, so the delays below are measured from the
  // sprint.
  double t0 = s.engine().time();
  // Minus one marks a block not seen yet; a block that never appears keeps it and fails the lower
  // bound below.
  std::vector<double> shown(4, -1);
  for (int f = 0; f < 60; ++f) {
    s.engine().Frame();
    for (int i = 0; i < 4; ++i)
      if (shown[i] < 0 && le->scoreEnds[i]->gameObject()->activeSelf()) shown[i] = s.engine().time() - t0;
  }
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(testing::Message() << "block " << i);
    // Seen on the first frame at or after i x 0.1 s.
    EXPECT_GE(shown[i], i * 0.1 - 1e-4);
    // The upper bound allows one frame of 1/60 s: block 3 is due at 0.3 s and must be seen before
    // about 0.317 s.
    EXPECT_LT(shown[i], i * 0.1 + 1.0 / 60 + 1e-4);
  }
}

TEST(LevelEndTest, AddRankRoleGivesEachRacerOnePlace) {
  TestEngine eng;
  GameObject* end = eng->world().CreateObject("End");
  LevelEnd* le = end->AddComponent<LevelEnd>();
  Robot* a = eng->world().CreateObject("A")->AddComponent<Robot>();
  Robot* b = eng->world().CreateObject("B")->AddComponent<Robot>();
  EXPECT_EQ(le->AddRankRole(a), 1);
  EXPECT_EQ(le->AddRankRole(b), 2);
  // A racer who already has a place gets -1 and is not added again, so the list stays at two.
  EXPECT_EQ(le->AddRankRole(a), -1);
  EXPECT_EQ(le->rankRoles.size(), 2u);
  EXPECT_EQ(le->AddRankRole(nullptr), -1);
}

}  // namespace
}  // namespace isle::test
