/*
 * Finds native classes by name and passes calls on to them. FindClass asks a registered factory
 * for the class, and CallStaticObject on the resulting reference gives an object reference for
 * further calls. A missing class, object or method is logged and yields a default value, so a
 * chain of calls needs no test at each step. Factories and the call counter live in one
 * process-wide registry.
 */
#include "platform/native/NativeBridge.h"

#include <map>

#include "native/DesktopUtil.h"
#include "platform/BuildSettings.h"
#include "platform/Log.h"

namespace isle {

namespace {

struct Registry {
  std::map<std::string, NativeBridge::Factory> classes;
  long long calls = 0;
  Registry() {
    // The desktop stand-in of the phone's utility class.
    classes[ISLE_NATIVE_UTIL_CLASS] = [] { return DesktopUtil::Class(); };
  }
};

Registry& Reg() {
  static Registry r;
  return r;
}

}  // namespace

NativeValue NativeObjectRef::Call(const std::string& method, const NativeArgs& args) const {
  NativeValue result;
  if (!object_) {
    Log::Error("Native bridge: call of " + method + " on a missing object of " + className_);
    return result;
  }
  // Counted before the method is matched: an unknown method counts, a call on a missing object
  // does not.
  NativeBridge::CountCall();
  if (!object_->Call(method, args, result))
    Log::Error("Native bridge: " + className_ + " has no method " + method + " for these arguments");
  return result;
}

NativeValue NativeClassRef::CallStatic(const std::string& method, const NativeArgs& args) const {
  NativeValue result;
  if (!cls_) {
    Log::Error("Native bridge: static call of " + method + " on missing class " + name_);
    return result;
  }
  NativeBridge::CountCall();
  if (!cls_->CallStatic(method, args, result))
    Log::Error("Native bridge: " + name_ + " has no static method " + method + " for these arguments");
  return result;
}

NativeObjectRef NativeClassRef::CallStaticObject(const std::string& method, const NativeArgs& args) const {
  NativeValue v = CallStatic(method, args);
  if (auto* obj = std::get_if<std::shared_ptr<NativeObject>>(&v); obj && *obj) return {name_, *obj};
  // With no class, CallStatic has already logged the failure.
  if (cls_) Log::Error("Native bridge: " + name_ + "." + method + " returned no object");
  return {name_, nullptr};
}

NativeClassRef NativeBridge::FindClass(const std::string& qualifiedName) {
  auto& r = Reg();
  auto it = r.classes.find(qualifiedName);
  // An empty factory counts as no class. Such an entry remains when a ScopedClass for a formerly
  // unknown name ends.
  std::shared_ptr<NativeClass> cls = it != r.classes.end() && it->second ? it->second() : nullptr;
  if (!cls) Log::Error("Native bridge: no class " + qualifiedName);
  return {qualifiedName, std::move(cls)};
}

NativeBridge::Factory NativeBridge::Register(const std::string& qualifiedName, Factory factory) {
  // A new name gets an empty slot here, so the returned previous factory is empty too.
  auto& slot = Reg().classes[qualifiedName];
  Factory previous = std::move(slot);
  slot = std::move(factory);
  return previous;
}

long long NativeBridge::callCount() { return Reg().calls; }
void NativeBridge::CountCall() { ++Reg().calls; }

NativeBridge::ScopedClass::ScopedClass(std::string qualifiedName, std::shared_ptr<NativeClass> cls)
    : name_(std::move(qualifiedName)) {
  previous_ = Register(name_, [cls] { return cls; });
}

// Scopes on the same name must end in reverse order, since each puts back the factory it found.
NativeBridge::ScopedClass::~ScopedClass() { Register(name_, std::move(previous_)); }

}  // namespace isle
