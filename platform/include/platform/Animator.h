#pragma once
// An animation controller on a model: named int, bool and float parameters, a
// playback speed, and a list of states (clips). Every frame (frame step 5) the first
// state whose condition holds plays; a change of state restarts the new clip from 0.
// A clip raises named events at given times: each event calls
// Behaviour::OnAnimationEvent(name) on the behaviours of the animator's own object;
// when none of them knows the name, on those of its children (depth first), and then
// of its parents up to the root. The first object with a receiver takes the event.
//
// Controller data (assets/<controller>, or SetController from code):
//   { "parameters": { "RoleState": 1, "Close": false, "Blend": 0.5 },
//     "states": [
//       { "name": "CloudUp", "param": "RoleState", "op": "==", "value": 5,
//         "duration": 0.5, "loop": false,
//         "events": [ { "time": 0.5, "name": "AnimCloudUpEvent" } ] },
//       { "name": "Idle", "duration": 1.0, "loop": true } ] }
// "op" is one of == != > >= < <= (default ==); a bool parameter compares as 0/1; a
// state without "param" always holds. An event at the clip's end of a clip that does
// not loop is raised once when the clip gets there.
#include <memory>
#include <string>
#include <vector>

#include "platform/ComponentRegistry.h"
#include "platform/Object.h"
#include "platform/Reflect.h"

namespace isle {

class AnimationSystem;

struct AnimatorEvent {
  float time = 0;    // seconds from the clip's start
  std::string name;  // operation called on the model's behaviours
};

struct AnimatorState {
  enum class Op { Always, Equal, NotEqual, Greater, GreaterEqual, Less, LessEqual };
  std::string name;
  std::string param;  // condition parameter; empty with Op::Always
  Op op = Op::Always;
  float value = 0;     // compared with the parameter (bools as 0/1)
  float duration = 1;  // seconds at speed 1
  bool loop = false;
  std::vector<AnimatorEvent> events;
};

struct AnimatorParameter {
  enum class Kind { Int, Bool, Float };
  std::string name;
  Kind kind = Kind::Int;
  float value = 0;
};

struct AnimatorController {
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  // Null when the text is not a controller: with an error line naming label, or with
  // the reason in why when given.
  static std::shared_ptr<AnimatorController> Parse(const std::string& jsonText, const std::string& label,
                                                   std::string* why = nullptr);
};

class Animator : public Component {
 public:
  ISLE_TYPE(Animator)
  ~Animator() override;
  void Reflect(FieldVisitor& v) override;

  std::string controller;  // resource path of the controller file under assets/
  float speed = 1.0f;      // playback speed factor

  void SetController(std::shared_ptr<const AnimatorController> c);
  const AnimatorController* runtimeController() const { return controller_.get(); }

  // Setting an unknown parameter creates it; reading one gives 0 / false.
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;
  // Where a parameter is kept, for reading it every frame without a search by name:
  // -1 while there is none of that name. A place holds for the animator's life
  // (parameters are only ever added); GetInteger(-1) gives 0 like an unknown name.
  int ParameterIndex(const std::string& name) const;
  int GetInteger(int index) const;

  // Name of the state playing, empty before the first update or with no state.
  const std::string& currentState() const;
  // Seconds into the current clip (at speed 1 time).
  float stateTime() const { return time_; }

  // Advances by dt seconds times speed and raises the events passed (the system does
  // this every frame; public for tools and tests).
  void Advance(float dt);

 protected:
  void OnAttached() override;
  void OnDetached() override;

 private:
  friend class AnimationSystem;
  AnimatorParameter* Find(const std::string& name);
  const AnimatorParameter* Find(const std::string& name) const;
  void Set(const std::string& name, AnimatorParameter::Kind kind, float value);
  int ChooseState() const;
  void Raise(const std::string& event);

  AnimationSystem* system_ = nullptr;
  std::shared_ptr<const AnimatorController> controller_;
  std::string loadedPath_;  // the controller path controller_ came from
  std::vector<AnimatorParameter> params_;
  // Per state of controller_: where its condition parameter is kept, -1 when not yet
  // there (looked up again once parameters were added: params_ had
  // stateParamsSeen_ then). Empty until ChooseState first needs it.
  mutable std::vector<int> stateParams_;
  mutable size_t stateParamsSeen_ = 0;
  int state_ = -1;
  float time_ = 0;
};

}  // namespace isle
