#pragma once
// The rival name table: rows of "NameConfig.json" by id, read once at boot. Robots
// pick ids 1000, 1001, ... and fall back to 1000.
#include <functional>
#include <map>

#include "core/SingletonProvider.h"
#include "core/StaticName.h"

namespace isle {

class StaticNameMgr : public SingletonProvider<StaticNameMgr> {
 public:
  static constexpr const char* FileName = "NameConfig.json";

  StaticNameMgr() = default;
  // Reads the table (synchronously, replacing what an earlier call read), then runs
  // action. A repeated id keeps its first row (error line naming the file); a file
  // that cannot be read leaves the table empty. action runs in every case.
  void Init(const std::function<void()>& action);
  // The row with that id, or null.
  const StaticName* GetById(int id) const;
  int GetTotal() const { return static_cast<int>(dict.size()); }

 private:
  std::map<int, StaticName> dict;  // rows by id
};

}  // namespace isle
