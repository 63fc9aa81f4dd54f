#include "platform/ComponentRegistry.h"

#include <algorithm>

namespace isle {

ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry r;
  return r;
}
void ComponentRegistry::Register(const std::string& name, Factory f) {
  for (auto& e : entries_)
    if (e.first == name) {
      e.second = std::move(f);
      return;
    }
  entries_.emplace_back(name, std::move(f));
}
std::shared_ptr<Component> ComponentRegistry::Create(const std::string& name) const {
  for (auto& e : entries_)
    if (e.first == name) return e.second();
  return nullptr;
}
bool ComponentRegistry::Has(const std::string& name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return e.first == name; });
}
std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> out;
  for (auto& e : entries_) out.push_back(e.first);
  return out;
}

}  // namespace isle
