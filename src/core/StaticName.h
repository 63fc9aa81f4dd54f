#pragma once
// One row of the rival name table ("NameConfig.json"): a display name under an id.
#include <string>

#include "platform/Json.h"

namespace isle {

struct StaticName {
  int id = 0;        // row key; the table runs from 1000 upward
  std::string name;  // display name
};

// Both members are required; a row without them, or with an id that is not a
// 32-bit integer, does not read.
void from_json(const nlohmann::json& j, StaticName& row);

}  // namespace isle
