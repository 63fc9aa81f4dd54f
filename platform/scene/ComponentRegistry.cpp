/*
 * Keeps one shared table of component factories by name: an index finds the entry's slot in a
 * list, and names come out in order of first registration.
 */
#include "platform/ComponentRegistry.h"

namespace isle {

ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry r;
  return r;
}
void ComponentRegistry::Register(const std::string& name, Factory f) {
  // A repeated name gets its factory replaced in place, keeping its slot and order.
  if (auto it = index_.find(name); it != index_.end()) {
    entries_[it->second].second = std::move(f);
    return;
  }
  index_.emplace(name, entries_.size());
  entries_.emplace_back(name, std::move(f));
}
std::shared_ptr<Component> ComponentRegistry::Create(const std::string& name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : entries_[it->second].second();
}
bool ComponentRegistry::Has(const std::string& name) const { return index_.count(name) != 0; }
std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& e : entries_) out.push_back(e.first);
  return out;
}

}  // namespace isle
