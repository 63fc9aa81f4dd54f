/*
 * Delivers a named UI event to the first component that accepts it. A given target is the only
 * object tried; without one the search climbs from the sender through its ancestors. On each
 * object the UIHandler components are asked first, then other enabled behaviours through
 * OnAnimationEvent, which gets the name but not the text.
 */
#include "platform/ui/UIHandler.h"

#include "platform/Log.h"
#include "platform/Object.h"

namespace isle {

namespace {
bool Deliver(GameObject* go, const std::string& call, const std::string& text) {
  // Copy: a handler may add components or destroy the object.
  auto comps = go->components();
  for (auto& c : comps) {
    // Tested at each step, since a handler asked earlier may have destroyed this component.
    if (c->IsDestroyed()) continue;
    if (auto* h = dynamic_cast<UIHandler*>(c.get()); h && h->OnUIEvent(call, text)) return true;
  }
  for (auto& c : comps) {
    // A UIHandler that declined above is not asked a second time as a behaviour.
    if (c->IsDestroyed() || dynamic_cast<UIHandler*>(c.get())) continue;
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (b && b->enabled && b->OnAnimationEvent(call)) return true;
  }
  return false;
}
}  // namespace

bool DispatchUIEvent(GameObject* target, GameObject* from, const std::string& call, const std::string& text) {
  if (call.empty()) return false;
  if (target) {
    if (!target->IsDestroyed() && Deliver(target, call, text)) return true;
    Log::Warning("UI: \"" + call + "\" is unknown to " + target->name);
    return false;
  }
  for (GameObject* g = from; g;
       g = g->transform().parent() ? g->transform().parent()->gameObject() : nullptr) {
    if (!g->IsDestroyed() && Deliver(g, call, text)) return true;
  }
  Log::Warning("UI: no handler for \"" + call + "\" above " + (from ? from->name : std::string("?")));
  return false;
}

}  // namespace isle
