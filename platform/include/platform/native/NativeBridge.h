#pragma once
// The bridge to native classes, looked up by fully qualified name
// ("com.example.util.SomeClass"). The desktop build registers its own stand-ins
// (DesktopUtil under ISLE_NATIVE_UTIL_CLASS); tests may put a class of their own in
// place with ScopedClass. Failures (unknown class, unknown method) are reported
// by the bridge as error lines; the call then does nothing and returns none.
#include <functional>
#include <memory>
#include <string>

#include "platform/native/NativeObject.h"

namespace isle {

// A native object reached through the bridge; empty when the lookup failed.
class NativeObjectRef {
 public:
  NativeObjectRef() = default;
  NativeObjectRef(std::string className, std::shared_ptr<NativeObject> object)
      : className_(std::move(className)), object_(std::move(object)) {}
  bool valid() const { return object_ != nullptr; }
  NativeValue Call(const std::string& method, const NativeArgs& args = {}) const;

 private:
  std::string className_;
  std::shared_ptr<NativeObject> object_;
};

// A class handle; empty when no class has the name.
class NativeClassRef {
 public:
  NativeClassRef() = default;
  NativeClassRef(std::string name, std::shared_ptr<NativeClass> cls)
      : name_(std::move(name)), cls_(std::move(cls)) {}
  bool valid() const { return cls_ != nullptr; }
  const std::string& name() const { return name_; }
  NativeValue CallStatic(const std::string& method, const NativeArgs& args = {}) const;
  // A static method that returns an object (a factory such as "getInstance").
  NativeObjectRef CallStaticObject(const std::string& method, const NativeArgs& args = {}) const;

 private:
  std::string name_;
  std::shared_ptr<NativeClass> cls_;
};

class NativeBridge {
 public:
  NativeBridge() = delete;
  using Factory = std::function<std::shared_ptr<NativeClass>()>;

  // A fresh handle on the class of that name; empty, with an error line, when unknown.
  static NativeClassRef FindClass(const std::string& qualifiedName);
  // Registers (or replaces) a class; returns what was registered before (may be empty).
  static Factory Register(const std::string& qualifiedName, Factory factory);
  // Calls that reached a native class or object, since the start (tests compare it).
  static long long callCount();
  static void CountCall();

  // Puts a class in place for a scope and restores the previous one after it.
  class ScopedClass {
   public:
    ScopedClass(std::string qualifiedName, std::shared_ptr<NativeClass> cls);
    ~ScopedClass();
    ScopedClass(const ScopedClass&) = delete;
    ScopedClass& operator=(const ScopedClass&) = delete;

   private:
    std::string name_;
    Factory previous_;
  };
};

}  // namespace isle
