#pragma once
// Creates components by the type name written in scene and template files.
// Register a class once, at file scope of its .cpp:
//   ISLE_COMPONENT(BrickMaker)
// The class needs a public default constructor; TypeName() is filled in for it.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/Object.h"

namespace isle {

class ComponentRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Component>()>;
  static ComponentRegistry& Get();
  void Register(const std::string& name, Factory f);
  // Null when the name is unknown.
  std::shared_ptr<Component> Create(const std::string& name) const;
  bool Has(const std::string& name) const;
  std::vector<std::string> Names() const;

 private:
  std::vector<std::pair<std::string, Factory>> entries_;  // in registration order
  std::unordered_map<std::string, size_t> index_;         // name -> place in entries_
};

template <class T>
struct ComponentRegistrar {
  explicit ComponentRegistrar(const char* name) {
    ComponentRegistry::Get().Register(name, [] {
      auto c = std::make_shared<T>();
      if constexpr (std::is_base_of_v<Behaviour, T>) c->Behaviour::template NoteHooksOf<T>();
      return c;
    });
  }
};

}  // namespace isle

// Inside a class body: names the type for scene files.
#define ISLE_TYPE(T) \
  const char* TypeName() const override { return #T; }
// At file scope in the class's .cpp, inside namespace isle.
#define ISLE_COMPONENT(T) static const ::isle::ComponentRegistrar<T> isle_registrar_##T(#T);
