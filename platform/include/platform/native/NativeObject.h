#pragma once
// What crosses the native bridge: argument and result values, native classes (with
// static methods) and native objects (with instance methods), all called by name.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace isle {

class NativeObject;

// None, a 32-bit int, a 64-bit int, a string, an array of 64-bit ints, or an object.
using NativeValue = std::variant<std::monostate, int32_t, int64_t, std::string, std::vector<int64_t>,
                                 std::shared_ptr<NativeObject>>;
using NativeArgs = std::vector<NativeValue>;

class NativeObject {
 public:
  virtual ~NativeObject() = default;
  // Calls an instance method; false when there is no such method for these arguments.
  virtual bool Call(const std::string& method, const NativeArgs& args, NativeValue& result) = 0;
};

class NativeClass {
 public:
  virtual ~NativeClass() = default;
  // Calls a static method; false when there is no such method for these arguments.
  virtual bool CallStatic(const std::string& method, const NativeArgs& args, NativeValue& result) = 0;
};

}  // namespace isle
