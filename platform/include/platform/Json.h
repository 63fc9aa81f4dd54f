#pragma once
// The JSON record reader: fills a plain record from members of the same names.
// Declare the members once next to the record:
//   struct StaticName { int id = 0; std::string name; };
//   ISLE_JSON_RECORD(StaticName, id, name)
// Missing members keep their defaults; a member of the wrong type is an error.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#define ISLE_JSON_RECORD(Type, ...) NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Type, __VA_ARGS__)

namespace isle::JsonReader {

// The record parsed from text; none with the reason in error when the text is not
// valid JSON or does not fit the record.
template <class T>
std::optional<T> FromJson(const std::string& text, std::string* error = nullptr) {
  try {
    return nlohmann::json::parse(text).get<T>();
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace isle::JsonReader
