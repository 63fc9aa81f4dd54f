/*
 * Converts one JSON row, throwing on a missing or unfit member.
 */
#include "core/StaticName.h"

#include <cstdint>

namespace isle {

void from_json(const nlohmann::json& j, StaticName& row) {
  const auto& id = j.at("id");
  // Checked as 64-bit because get<int> narrows silently: 4294968296 would become 1000.
  if (!id.is_number_integer() || id.get<int64_t>() < INT32_MIN || id.get<int64_t>() > INT32_MAX)
    throw nlohmann::json::type_error::create(302, "\"id\" is not a 32-bit integer", &j);
  row.id = id.get<int>();
  row.name = j.at("name").get<std::string>();
}

}  // namespace isle
