// The live ranking's order rules and its exchange sort over the match controller's list.
#include <gtest/gtest.h>

#include <cmath>

#include "core/GameMgr.h"
#include "platform/World.h"
#include "racers/Robot.h"
#include "screens/GameUI.h"
#include "support/TestEngine.h"

namespace isle::test {
namespace {

// The tables below fill this by position: alive, finishing place, distance left. A place of -1
// means not finished yet.
struct R {
  bool alive;
  int rank;
  float dis;
};

// Sets the ranking fields directly, and no frame is run in these tests, so a robot's own steps
// cannot change them before the comparison. The world holds the robot; the caller gets a plain
// pointer.
Robot* Make(TestEngine& eng, const std::string& name, R r) {
  Robot* robot = eng->world().CreateObject(name)->AddComponent<Robot>();
  robot->roleName = name;
  robot->isAlive = r.alive;
  robot->rank = r.rank;
  robot->disEnd = r.dis;
  return robot;
}

// The keys apply in turn: alive, finished, place, then distance. A later key counts only when the
// earlier ones tie, so a dead racer with place 1 and distance 1 still follows a living one at 50.
// Full ties must give false, since true would make the sort swap equals.
TEST(RankOrderTest, CompareRules) {
  TestEngine eng;
  struct Case {
    const char* what;
    R a, b;
    bool aFirst;
  } cases[] = {
      {"alive before dead", {true, -1, 50}, {false, 1, 1}, true},
      {"dead after alive", {false, 1, 1}, {true, -1, 50}, false},
      {"finished before unfinished", {true, 3, 90}, {true, -1, 1}, true},
      {"unfinished after finished", {true, -1, 1}, {true, 3, 90}, false},
      {"finished by place", {true, 1, 5}, {true, 2, 0}, true},
      {"finished by place, later", {true, 2, 0}, {true, 1, 5}, false},
      {"same place not swapped", {true, 2, 0}, {true, 2, 0}, false},
      {"nearer first", {true, -1, 3}, {true, -1, 4}, true},
      {"farther later", {true, -1, 4}, {true, -1, 3}, false},
      {"same distance not swapped", {true, -1, 4}, {true, -1, 4}, false},
      {"two dead by distance", {false, -1, 3}, {false, -1, 4}, true},
  };
  for (const Case& c : cases) {
    Robot* a = Make(eng, "a", c.a);
    Robot* b = Make(eng, "b", c.b);
    EXPECT_EQ(GameUI::Compare(a, b), c.aFirst) << c.what;
  }
  Robot* alive = Make(eng, "x", {true, -1, 1});
  EXPECT_TRUE(GameUI::Compare(alive, nullptr));  // a racer that is gone ranks as dead
  EXPECT_FALSE(GameUI::Compare(nullptr, alive));
}

TEST(RankOrderTest, SortReordersTheSharedList) {
  TestEngine eng;
  ASSERT_TRUE(eng.LoadSceneText(R"({"objects":[{"name":"GameMgr","components":[{"type":"GameMgr"}]},
                                                {"name":"HUD","components":[{"type":"GameUI"}]}]})"));
  GameMgr* mgr = GameMgr::Instance();
  GameUI* hud = scene::Find("HUD")->GetComponent<GameUI>();
  mgr->roleRanks = {Make(eng, "far", {true, -1, 30}),  Make(eng, "dead", {false, -1, 1}),
                    Make(eng, "second", {true, 2, 0}), Make(eng, "near", {true, -1, 5}),
                    Make(eng, "first", {true, 1, 0}),  Make(eng, "tieA", {true, -1, 10}),
                    Make(eng, "tieB", {true, -1, 10})};
  // SortRank reorders the controller's own roleRanks in place, so the result is read back from
  // there. The places 1 and 2 lead, then distances 5, 10, 10 and 30, and the dead racer is last
  // despite its distance of 1.
  hud->SortRank();
  std::vector<std::string> order;
  for (auto& r : mgr->roleRanks) order.push_back(r->roleName);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "near", "tieA", "tieB", "far", "dead"}));

  // Neighbours in order do not make the list sorted when a racer is gone or a distance
  // is not a number: the exchange sort still swaps the ends.
  Robot* gone = Make(eng, "gone", {true, -1, 1});
  eng->world().Destroy(gone->gameObject());
  struct Case {
    const char* what;
    std::vector<Ref<Role>> list;
    std::vector<std::string> order;
  } cases[] = {
      {"gone between",
       {Make(eng, "x", {false, -1, 4}), gone, Make(eng, "y", {false, -1, 3})},
       {"y", "", "x"}},
      {"no distance between",
       {Make(eng, "a", {true, -1, 4}), Make(eng, "nan", {true, -1, std::nanf("")}),
        Make(eng, "c", {true, -1, 3})},
       {"c", "nan", "a"}},
  };
  // In both lists neither neighbouring pair asks for a swap: the gone racer counts as dead with
  // nothing to compare, and any comparison with NaN is false. The ends still do, as 3 is nearer
  // than 4, so a sort that compared only neighbours would leave the list unchanged.
  for (Case& c : cases) {
    mgr->roleRanks = c.list;
    hud->SortRank();
    order.clear();
    // The reference to the destroyed robot tests as null, so it is listed under an empty name
    // instead of being read.
    for (auto& r : mgr->roleRanks) order.push_back(r ? r->roleName : "");
    EXPECT_EQ(order, c.order) << c.what;
  }
}

}  // namespace
}  // namespace isle::test
