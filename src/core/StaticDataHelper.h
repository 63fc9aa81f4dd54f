#pragma once
// Reads the game's static data files: JSON texts of the form {"Items": [row, ...]}
// in the static data folder, turned into arrays of a row class. On this desktop
// build the folder is the assets folder + "/StaticData/".
//
// A file that cannot be read or is not such a text gives no rows; a row that does
// not fit the row class is skipped. Both are logged as errors naming the file, and
// the callback runs all the same with the rows that did read, so a caller waiting
// on it always goes on.
#include <functional>
#include <string>
#include <vector>

#include "platform/Json.h"

namespace isle {

class StaticDataHelper {
 public:
  StaticDataHelper() = delete;

  // Location prefix of the static data folder, ending in "/"; empty until the
  // first read (tests may point it elsewhere, or clear it to recompute).
  static inline std::string StaticDataFilePath;

  // The folder's address on a platform: inside the installed package on Android
  // ("jar:file://" + package path + "!/assets/StaticData/"), else the streaming
  // assets folder + "/StaticData/".
  static std::string FolderFor(bool android, const std::string& appDataPath,
                               const std::string& streamingAssetsPath);

  template <class T>
  struct Wrapper {
    std::vector<T> Items;
  };

  template <class T>
  static void ReadFile(const std::string& jsonName, const std::function<void(std::vector<T>)>& action) {
    if (StaticDataFilePath.empty()) SetPath();
    std::string address = StaticDataFilePath + jsonName;
    std::string text;
    std::vector<T> rows;
    if (ReadText(address, text)) rows = FromJson<T>(text, address);
    if (action) action(std::move(rows));
  }

 private:
  static void SetPath();
  // Whole file at a local address; false with an error line when it cannot be read.
  static bool ReadText(const std::string& address, std::string& out);
  // The document's "Items" as a JSON array, or null with an error line.
  static const nlohmann::json* ItemsOf(const nlohmann::json& doc, const std::string& address);
  static void RowError(const std::string& address, size_t index, const std::string& what);

  template <class T>
  static std::vector<T> FromJson(const std::string& json, const std::string& address) {
    Wrapper<T> wrapper;
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    const nlohmann::json* items = ItemsOf(doc, address);
    if (!items) return {};
    for (size_t i = 0; i < items->size(); ++i) {
      try {
        wrapper.Items.push_back((*items)[i].template get<T>());
      } catch (const nlohmann::json::exception& e) {
        RowError(address, i, e.what());
      }
    }
    return std::move(wrapper.Items);
  }
};

}  // namespace isle
