// Animators: states chosen by parameters, clip events reaching the model's
// behaviours once at the clip's end, looping clips, controller files.
#include <gtest/gtest.h>

#include "platform/Animation.h"
#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/World.h"
#include "support/TestEngine.h"

namespace isle {
namespace {

const char* kController = R"({
  "parameters": {"RoleState": 1, "Close": false},
  "states": [
    {"name": "CloudUp", "param": "RoleState", "value": 5, "duration": 0.5,
     "events": [{"time": 0.5, "name": "AnimCloudUpEvent"}]},
    {"name": "Close", "param": "Close", "value": true, "duration": 0.25,
     "events": [{"time": 0.25, "name": "Closed"}]},
    {"name": "Run", "param": "RoleState", "op": "<=", "value": 3, "duration": 0.2, "loop": true,
     "events": [{"time": 0.1, "name": "Step"}]},
    {"name": "Idle", "duration": 1}
  ]})";

// Counts the operations it knows, like the game's event relay.
class EventRelay : public Behaviour {
 public:
  int cloudUp = 0, steps = 0, closed = 0;
  int64_t cloudUpFrame = -1;
  bool OnAnimationEvent(const std::string& name) override {
    if (name == "AnimCloudUpEvent") {
      ++cloudUp;
      cloudUpFrame = Time::frameCount();
      return true;
    }
    if (name == "Step") return ++steps, true;
    if (name == "Closed") return ++closed, true;
    return false;
  }
};

struct Model {
  GameObject* root;
  Animator* animator;
  EventRelay* relay;  // on a child of the model
};

Model MakeModel(test::TestEngine& te) {
  te->animation().RegisterController("anim/Test.json", AnimatorController::Parse(kController, "test"));
  GameObject* root = scene::Create("Model");
  auto* anim = root->AddComponent<Animator>();
  anim->controller = "anim/Test.json";
  anim->SetController(te->animation().LoadController(anim->controller));
  GameObject* child = scene::Create("Mesh", &root->transform());
  return {root, anim, child->AddComponent<EventRelay>()};
}

TEST(Animation, ClipEventCallsTheOperationOnceAtTheClipsEnd) {
  test::TestEngine te;
  Model m = MakeModel(te);
  te->RunFrames(5);
  EXPECT_EQ(m.animator->currentState(), "Run");
  m.animator->SetInteger("RoleState", 5);
  int64_t start = te->frameCount();
  te->RunFrames(120);
  EXPECT_EQ(m.relay->cloudUp, 1);
  EXPECT_EQ(m.animator->currentState(), "CloudUp");
  EXPECT_NEAR(static_cast<double>(m.relay->cloudUpFrame - start), 30.0, 1.0);  // 0.5 s at 60 frames/s

  // Half speed: the same clip takes twice as long.
  m.animator->SetInteger("RoleState", 1);
  te->RunFrames(1);
  m.animator->speed = 0.5f;
  m.animator->SetInteger("RoleState", 5);
  start = te->frameCount();
  te->RunFrames(50);
  EXPECT_EQ(m.relay->cloudUp, 1);
  te->RunFrames(20);
  EXPECT_EQ(m.relay->cloudUp, 2);
  EXPECT_NEAR(static_cast<double>(m.relay->cloudUpFrame - start), 60.0, 1.0);
}

TEST(Animation, LoopingClipRaisesItsEventEveryLoopAndBoolsChooseStates) {
  test::TestEngine te;
  Model m = MakeModel(te);
  te->RunFrames(60);  // one second of a 0.2 s loop
  EXPECT_EQ(m.relay->steps, 5);
  m.animator->SetBool("Close", true);  // listed before "Run": it wins
  EXPECT_TRUE(m.animator->GetBool("Close"));
  te->RunFrames(1);
  EXPECT_EQ(m.animator->currentState(), "Close");
  te->RunFrames(30);
  EXPECT_EQ(m.relay->closed, 1);
  EXPECT_EQ(m.relay->steps, 5);  // the loop stopped with its state
  m.animator->SetBool("Close", false);
  m.animator->SetInteger("RoleState", 7);
  te->RunFrames(1);
  EXPECT_EQ(m.animator->currentState(), "Idle");
}

// Conditions on parameters that come only later (set by code), and a controller
// swapped for one that lists its states on other parameters; read by place as well.
TEST(Animation, StatesFollowParametersAddedLaterAndControllersSwapped) {
  test::TestEngine te;
  GameObject* go = scene::Create("Model");
  auto* anim = go->AddComponent<Animator>();
  anim->SetController(AnimatorController::Parse(R"({"states": [
      {"name": "Jump", "param": "Jumping", "value": true},
      {"name": "Fast", "param": "Speed", "op": ">", "value": 2},
      {"name": "Idle"}]})",
                                                "late"));
  EXPECT_EQ(anim->ParameterIndex("Speed"), -1);
  EXPECT_EQ(anim->GetInteger(-1), 0);
  te->RunFrames(1);
  EXPECT_EQ(anim->currentState(), "Idle");
  anim->SetFloat("Speed", 3);  // a parameter the controller did not list
  te->RunFrames(1);
  EXPECT_EQ(anim->currentState(), "Fast");
  const int speedAt = anim->ParameterIndex("Speed");
  anim->SetBool("Jumping", true);
  anim->SetInteger("Other", 4);
  te->RunFrames(1);
  EXPECT_EQ(anim->currentState(), "Jump");
  EXPECT_EQ(anim->ParameterIndex("Speed"), speedAt);  // places hold as more are added
  EXPECT_EQ(anim->GetInteger(speedAt), 3);
  EXPECT_EQ(anim->GetInteger(anim->ParameterIndex("Other")), 4);
  anim->SetController(AnimatorController::Parse(R"({"states": [
      {"name": "Other", "param": "Other", "value": 4},
      {"name": "Jump", "param": "Jumping", "value": true},
      {"name": "Idle"}]})",
                                                "swapped"));
  te->RunFrames(1);
  EXPECT_EQ(anim->currentState(), "Other");
  anim->SetInteger("Other", 0);
  te->RunFrames(1);
  EXPECT_EQ(anim->currentState(), "Jump");
}

TEST(Animation, EventsGoToTheAnimatorsObjectFirstAndUnknownOnesAreLogged) {
  test::TestEngine te;
  Model m = MakeModel(te);
  auto* own = m.root->AddComponent<EventRelay>();
  m.animator->SetInteger("RoleState", 5);
  LogCapture log;
  te->RunFrames(40);
  EXPECT_EQ(own->cloudUp, 1);
  EXPECT_EQ(m.relay->cloudUp, 0);  // taken by the animator's own object

  auto c = AnimatorController::Parse(R"({"states":[{"name":"A","duration":0.1,
      "events":[{"time":0.1,"name":"Nobody"}]}]})",
                                     "inline");
  ASSERT_NE(c, nullptr);
  m.animator->SetController(c);
  te->RunFrames(10);
  EXPECT_TRUE(log.HasPrefix("Animation event Nobody has no receiver"));
}

// Swaps the controller for a fresh one at the first of two events of the same moment.
class Swapper : public Behaviour {
 public:
  Animator* anim = nullptr;
  std::vector<std::string> seen;
  bool OnAnimationEvent(const std::string& name) override {
    seen.push_back(name);
    if (name == "Swap")
      anim->SetController(AnimatorController::Parse(R"({"states":[{"name":"Calm"}]})", "calm"));
    return true;
  }
};

// The rest of that moment's events still come from the controller swapped out, which
// stays alive until they are raised (the animator held the only share of it).
TEST(Animation, AReceiverMaySwapTheControllerDuringItsEvents) {
  test::TestEngine te;
  GameObject* go = scene::Create("Model");
  auto* anim = go->AddComponent<Animator>();
  auto* swapper = go->AddComponent<Swapper>();
  swapper->anim = anim;
  anim->SetController(AnimatorController::Parse(R"({"states":[{"name":"Go","duration":1,"loop":true,
      "events":[{"time":0,"name":"Swap"},{"time":0,"name":"After"}]}]})",
                                                "swapping"));
  te->RunFrames(3);
  EXPECT_EQ(swapper->seen, (std::vector<std::string>{"Swap", "After"}));
  EXPECT_EQ(anim->currentState(), "Calm");
}

TEST(Animation, BrokenControllersAreRefusedWithALogLine) {
  test::TestEngine te;
  LogCapture log;
  EXPECT_EQ(AnimatorController::Parse("not json", "broken"), nullptr);
  EXPECT_EQ(AnimatorController::Parse(R"({"states":[{"param":"x","op":"~"}]})", "badop"), nullptr);
  EXPECT_TRUE(log.Has("Animator controller is not valid: broken (invalid JSON)"));
  EXPECT_FALSE(te->failed()) << "text that is not a controller is only refused";
  // A controller file the game needs and cannot read stops the game, once.
  EXPECT_EQ(te->animation().LoadController("anim/Missing.json"), nullptr);
  EXPECT_EQ(te->animation().LoadController("anim/Missing.json"), nullptr);
  EXPECT_EQ(log.Count("Animator controller anim/Missing.json could not be loaded from " +
                      te->resources().AssetPath("anim/Missing.json") + ": file not found; the game stops"),
            1);
  EXPECT_TRUE(te->failed());
  GameObject* g = scene::Create("Model");
  auto* a = g->AddComponent<Animator>();
  a->SetInteger("RoleState", 3);
  for (int i = 0; i < 3; ++i) te->Frame();  // no controller: parameters still work, nothing plays
  EXPECT_EQ(a->GetInteger("RoleState"), 3);
  EXPECT_EQ(a->currentState(), "");
}

}  // namespace
}  // namespace isle
