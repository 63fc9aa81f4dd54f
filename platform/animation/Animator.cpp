/*
 * Plays the event timeline of an animator controller, whose states are clips with a condition on
 * one parameter. On each Advance, ChooseState picks the first state whose condition holds, the
 * clip time moves on, and Raise delivers the events that were passed. Parameters are set by code
 * or come from the controller's defaults, and are stored as floats whatever their kind. A receiver
 * may change the controller in the middle of an Advance, so the order of the steps there matters.
 */
#include "platform/Animator.h"

#include <nlohmann/json.hpp>

#include "platform/Animation.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace isle {

ISLE_COMPONENT(Animator)

namespace {

// Leaves op alone when the text is unknown. Always has no spelling of its own here.
bool ParseOp(const std::string& s, AnimatorState::Op& op) {
  using Op = AnimatorState::Op;
  static const std::pair<const char*, Op> kOps[] = {{"==", Op::Equal},  {"!=", Op::NotEqual},
                                                    {">", Op::Greater}, {">=", Op::GreaterEqual},
                                                    {"<", Op::Less},    {"<=", Op::LessEqual}};
  for (auto& [text, value] : kOps)
    if (s == text) {
      op = value;
      return true;
    }
  return false;
}

// Equality is exact. That suits bools, stored as 0 or 1, and integers up to 2^24, which a float
// holds without rounding.
bool Holds(AnimatorState::Op op, float a, float b) {
  using Op = AnimatorState::Op;
  switch (op) {
    case Op::Always:
      return true;
    case Op::Equal:
      return a == b;
    case Op::NotEqual:
      return a != b;
    case Op::Greater:
      return a > b;
    case Op::GreaterEqual:
      return a >= b;
    case Op::Less:
      return a < b;
    case Op::LessEqual:
      return a <= b;
  }
  return false;
}

// Behaviours of obj that know the event; true when at least one did.
bool RaiseOn(GameObject* obj, const std::string& event) {
  if (!obj || obj->IsDestroyed() || !obj->activeInHierarchy()) return false;
  bool handled = false;
  // The call stands left of the || so that every behaviour gets the event, even after one has
  // handled it.
  obj->world()->ForEachBehaviour(obj, [&](Behaviour& b) { handled = b.OnAnimationEvent(event) || handled; });
  return handled;
}

// Searches depth first and stops at the first object that handles the event, so its siblings do
// not get it.
bool RaiseInChildren(GameObject* obj, const std::string& event) {
  auto kids = obj->transform().children();  // a receiver may re-parent objects
  for (Transform* ch : kids) {
    GameObject* c = ch->gameObject();
    if (RaiseOn(c, event) || RaiseInChildren(c, event)) return true;
  }
  return false;
}

}  // namespace

// Returns null if the text is refused. The reason goes into why when the caller passes one, as
// LoadController does for its own report, and to the log otherwise.
std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text,
                                                              const std::string& label, std::string* why) {
  auto refuse = [&](const std::string& what) -> std::shared_ptr<AnimatorController> {
    if (why)
      *why = what;
    else
      Log::Error("Animator controller is not valid: " + label + " (" + what + ")");
    return nullptr;
  };
  // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return refuse("invalid JSON");
  if (!j.is_object() || !j.contains("states") || !j["states"].is_array()) return refuse("no \"states\" list");
  auto c = std::make_shared<AnimatorController>();
  // Values of the wrong type, such as a text for duration, throw while being read; the handler
  // turns that into a refusal of the whole controller.
  try {
    if (j.contains("parameters") && j["parameters"].is_object()) {
      for (auto& [name, v] : j["parameters"].items()) {
        AnimatorParameter p;
        p.name = name;
        if (v.is_boolean()) {
          p.kind = AnimatorParameter::Kind::Bool;
          p.value = v.get<bool>() ? 1.f : 0.f;
        } else if (v.is_number_integer()) {
          // Integers are tested first because is_number accepts them too: 1 becomes an Int
          // parameter and 1.0 a Float.
          p.kind = AnimatorParameter::Kind::Int;
          p.value = static_cast<float>(v.get<int>());
        } else if (v.is_number()) {
          p.kind = AnimatorParameter::Kind::Float;
          p.value = v.get<float>();
        } else {
          // A default that cannot be read is only skipped. A condition on that name reads 0 until
          // code sets the parameter.
          Log::Warning("Animator parameter " + name + " has no number or bool value: " + label);
          continue;
        }
        c->parameters.push_back(p);
      }
    }
    for (auto& js : j["states"]) {
      AnimatorState s;
      s.name = js.value("name", std::string());
      s.param = js.value("param", std::string());
      // Without a param the state keeps the default op and value of AnimatorState.
      if (!s.param.empty()) {
        if (!ParseOp(js.value("op", std::string("==")), s.op))
          return refuse("state " + s.name + " has an unknown op");
        // A missing value compares with 0, and a bool counts as 1 or 0, the way parameters are
        // stored.
        const auto& v = js.contains("value") ? js["value"] : nlohmann::json(0);
        s.value = v.is_boolean() ? (v.get<bool>() ? 1.f : 0.f) : v.get<float>();
      }
      s.duration = js.value("duration", 1.0f);
      // The duration must be positive, because the loop in Advance subtracts it until the time
      // fits and would never end with 0. The negated test catches nan as well.
      if (!(s.duration > 0)) s.duration = 1e-3f;
      s.loop = js.value("loop", false);
      if (js.contains("events"))
        for (auto& je : js["events"])
          s.events.push_back({je.value("time", 0.0f), je.value("name", std::string())});
      c->states.push_back(std::move(s));
    }
  } catch (const nlohmann::json::exception& e) {
    return refuse(e.what());
  }
  return c;
}

Animator::~Animator() {
  // Still set only if OnDetached has not run and the system is alive.
  if (system_) system_->Unregister(this);
}

void Animator::Reflect(FieldVisitor& v) {
  v.Field("controller", controller);
  v.Field("speed", speed);
}

void Animator::OnAttached() {
  // Without an engine system_ stays null, and Advance then does not load the controller named by
  // the field.
  if (!Engine::HasCurrent()) return;
  system_ = &animation();
  system_->Register(this);
  if (!controller.empty()) {
    loadedPath_ = controller;
    SetController(system_->LoadController(controller));
  }
}

void Animator::OnDetached() {
  if (system_) system_->Unregister(this);
  system_ = nullptr;
}

// Restarts playback: the next Advance enters a state anew, even one with the same index as before.
// Parameters set earlier survive the change, and a null controller stops the animator.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  controller_ = std::move(c);
  // The cached places belong to the old states. ChooseState compares only the number of states, so
  // it would not notice a new controller of the same length.
  stateParams_.clear();
  // Marks the field as dealt with, so that Advance does not replace a controller set by code with
  // the one from the file.
  loadedPath_ = controller;
  state_ = -1;
  time_ = 0;
  if (!controller_) return;
  // Defaults of the controller, unless code set the parameter before.
  for (const auto& p : controller_->parameters)
    if (!Find(p.name)) params_.push_back(p);
}

AnimatorParameter* Animator::Find(const std::string& name) {
  for (auto& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}
const AnimatorParameter* Animator::Find(const std::string& name) const {
  for (auto& p : params_)
    if (p.name == name) return &p;
  return nullptr;
}

// An existing parameter keeps its kind and takes only the new value. New ones go to the end, so
// the places given by ParameterIndex stay valid.
void Animator::Set(const std::string& name, AnimatorParameter::Kind kind, float value) {
  if (auto* p = Find(name)) {
    p->value = value;
    return;
  }
  params_.push_back({name, kind, value});
}

void Animator::SetInteger(const std::string& name, int value) {
  Set(name, AnimatorParameter::Kind::Int, static_cast<float>(value));
}
int Animator::GetInteger(const std::string& name) const {
  auto* p = Find(name);
  // An unknown name reads as 0, and a fractional value is cut towards zero: 2.7 gives 2.
  return p ? static_cast<int>(p->value) : 0;
}
int Animator::ParameterIndex(const std::string& name) const {
  const AnimatorParameter* p = Find(name);
  // Find returns a pointer into the vector, so its distance from the start is the index.
  return p ? static_cast<int>(p - params_.data()) : -1;
}
int Animator::GetInteger(int index) const {
  if (index < 0 || index >= static_cast<int>(params_.size())) return 0;
  return static_cast<int>(params_[static_cast<size_t>(index)].value);
}
void Animator::SetBool(const std::string& name, bool value) {
  Set(name, AnimatorParameter::Kind::Bool, value ? 1.f : 0.f);
}
bool Animator::GetBool(const std::string& name) const {
  auto* p = Find(name);
  return p && p->value != 0;
}
void Animator::SetFloat(const std::string& name, float value) {
  Set(name, AnimatorParameter::Kind::Float, value);
}
float Animator::GetFloat(const std::string& name) const {
  auto* p = Find(name);
  return p ? p->value : 0.f;
}

const std::string& Animator::currentState() const {
  // Static, because the method returns a reference that must outlive the call.
  static const std::string kNone;
  if (!controller_ || state_ < 0 || state_ >= static_cast<int>(controller_->states.size())) return kNone;
  return controller_->states[state_].name;
}

// The order of the states is their priority. With "run" on speed > 0 followed by a state that
// always holds, a speed of 2 gives 0 and a speed of 0 gives 1. Returns -1 if no condition holds.
int Animator::ChooseState() const {
  const auto& states = controller_->states;
  // The conditions' parameters by place: a search by name once, and again only for
  // those missing after parameters were added.
  if (stateParams_.size() != states.size()) {
    stateParams_.assign(states.size(), -1);
    // Forces the search below, unless there are no parameters to find.
    stateParamsSeen_ = 0;
  }
  // Parameters are added at the end, so a changed count is enough to show that a missing name may
  // now exist.
  if (stateParamsSeen_ != params_.size()) {
    for (size_t i = 0; i < states.size(); ++i)
      if (stateParams_[i] < 0 && states[i].op != AnimatorState::Op::Always)
        stateParams_[i] = ParameterIndex(states[i].param);
    stateParamsSeen_ = params_.size();
  }
  for (size_t i = 0; i < states.size(); ++i) {
    const auto& s = states[i];
    if (s.op == AnimatorState::Op::Always) return static_cast<int>(i);
    const int at = stateParams_[i];
    // A condition on a parameter that nobody has set compares with 0, the same value the getters
    // return.
    if (Holds(s.op, at < 0 ? 0.f : params_[static_cast<size_t>(at)].value, s.value))
      return static_cast<int>(i);
  }
  return -1;
}

void Animator::Advance(float dt) {
  // The controller file named by the field (a template override may change it).
  if (!controller.empty() && controller != loadedPath_ && system_) {
    // Set before loading, so a path that fails is not tried again on each frame.
    loadedPath_ = controller;
    SetController(system_->LoadController(controller));
  }
  if (!controller_ || controller_->states.empty()) return;
  const AnimatorController* ctrl = controller_.get();
  // Kept alive while receivers run (one of them may replace it): held from the first
  // event on, most frames raise none.
  std::shared_ptr<const AnimatorController> held;
  auto raise = [&](const std::string& name) {
    if (!held) held = controller_;
    Raise(name);
  };
  int chosen = ChooseState();
  // Staying in the same state keeps its time running; a clip restarts only after another state, or
  // none, was current.
  bool entered = chosen != state_;
  if (entered) {
    state_ = chosen;
    time_ = 0;
  }
  // With no state chosen nothing plays, and the next one that matches counts as entered.
  if (state_ < 0) return;
  const AnimatorState& s = ctrl->states[state_];
  float prev = time_;
  float step = dt * speed;
  // A negative speed holds the clip still; it does not play backwards.
  if (step < 0) step = 0;
  // Events at time 0 go off when the clip is entered.
  if (entered)
    for (const auto& e : s.events)
      if (e.time <= 0) raise(e.name);
  if (s.loop) {
    float t = prev + step;
    // Events passed in (prev, t], over as many loops as the step covers.
    while (true) {
      // With a duration of 1, a time of 0.9 and a step of 0.3, t is 1.2. The first pass raises
      // events in (0.9, 1], then t becomes 0.2, the events at 0 go off, and the second pass covers
      // (0, 0.2].
      float end = std::min(t, s.duration);
      for (const auto& e : s.events)
        if (e.time > prev && e.time <= end) raise(e.name);
      if (t < s.duration) break;
      t -= s.duration;
      // The interval is open at 0, so events at time 0 are raised only by the loop just below and
      // not twice.
      prev = 0;
      for (const auto& e : s.events)
        if (e.time <= 0) raise(e.name);
      // SetController sets state_ to -1, so the second test also catches a receiver that set the
      // same controller again. Going on would play further rounds of a clip that is no longer
      // current.
      if (ctrl != controller_.get() || state_ < 0) return;
    }
    time_ = t;
  } else {
    // The time stops at the end of the clip. From then on prev equals the duration, so no event
    // repeats until the state is entered again.
    float t = std::min(prev + step, s.duration);
    for (const auto& e : s.events) {
      // An event placed beyond the end goes off at the end: at 1.5 in a clip of length 1 it is
      // raised when the time reaches 1.
      float et = std::min(e.time, s.duration);
      if (et > prev && et <= t) raise(e.name);
    }
    time_ = t;
  }
}

// Looks for a receiver on the object itself, then among its descendants, then up through its
// parents. The first object that handles the event ends the search.
void Animator::Raise(const std::string& event) {
  if (event.empty() || IsDestroyed() || !gameObject()) return;
  GameObject* self = gameObject();
  if (RaiseOn(self, event) || RaiseInChildren(self, event)) return;
  for (Transform* p = self->transform().parent(); p; p = p->parent())
    if (RaiseOn(p->gameObject(), event)) return;
  Log::Warning("Animation event " + event + " has no receiver on " + self->name);
}

}  // namespace isle
