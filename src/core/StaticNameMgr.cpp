/*
 * Loads the name rows into a map keyed by id and answers lookups from it.
 */
#include "core/StaticNameMgr.h"

#include "core/StaticDataHelper.h"
#include "platform/Log.h"

namespace isle {

void StaticNameMgr::Init(const std::function<void()>& action) {
  dict.clear();
  StaticDataHelper::ReadFile<StaticName>(FileName, [this](std::vector<StaticName> rows) {
    for (auto& row : rows) {
      if (dict.count(row.id)) {
        Log::Error(std::string(FileName) + ": id " + std::to_string(row.id) + " repeats (\"" + row.name +
                   "\"); the first row \"" + dict[row.id].name + "\" is kept");
        continue;
      }
      dict.emplace(row.id, std::move(row));
    }
  });
  // Runs after the read has returned, so action can already look names up.
  if (action) action();
}

// The pointer stays valid until the next Init clears the map.
const StaticName* StaticNameMgr::GetById(int id) const {
  auto it = dict.find(id);
  return it == dict.end() ? nullptr : &it->second;
}

}  // namespace isle
