/*
 * Finds the static data folder, loads a whole file as text and checks the parsed document's outer
 * shape for the templates in the header. Each failure is logged here and returned as false or
 * null, which the reader turns into an empty row list. The folder prefix is shared static state,
 * worked out when a read finds it empty.
 */
#include "core/StaticDataHelper.h"

#include <fstream>
#include <sstream>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace isle {

std::string StaticDataHelper::FolderFor(bool android, const std::string& appDataPath,
                                        const std::string& streamingAssetsPath) {
  if (android) return "jar:file://" + appDataPath + "!/assets/StaticData/";
  // Trailing slashes go so that "data//" gives "data/StaticData/"; a lone "/" is kept.
  std::string assets = streamingAssetsPath;
  while (assets.size() > 1 && assets.back() == '/') assets.pop_back();
  return assets + "/StaticData/";
}

void StaticDataHelper::SetPath() {
  // This desktop build ships its static data in the assets folder.
  std::string assets =
      Engine::HasCurrent() ? Engine::Current().resources().assetsDir() : std::string(ISLE_ASSETS_DIR);
  StaticDataFilePath = FolderFor(false, "", assets);
  Log::Info("File Path:" + StaticDataFilePath);
}

bool StaticDataHelper::ReadText(const std::string& address, std::string& out) {
  std::ifstream in(address, std::ios::binary);
  if (!in) {
    Log::Error("Static data file " + address + " could not be read: file not found or not readable");
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    Log::Error("Static data file " + address + " could not be read: read error");
    return false;
  }
  // Written only on success, so a failed read leaves the caller's string as it was.
  out = ss.str();
  return true;
}

const nlohmann::json* StaticDataHelper::ItemsOf(const nlohmann::json& doc, const std::string& address) {
  if (doc.is_discarded()) {
    Log::Error("Static data file " + address + " is not valid JSON; no rows read");
    return nullptr;
  }
  // The order matters: indexing a const document by a key it lacks is undefined, so contains comes
  // first.
  if (!doc.is_object() || !doc.contains("Items") || !doc["Items"].is_array()) {
    Log::Error("Static data file " + address + " has no \"Items\" array; no rows read");
    return nullptr;
  }
  // Points into doc, so it is valid only while the caller keeps doc alive.
  return &doc["Items"];
}

void StaticDataHelper::RowError(const std::string& address, size_t index, const std::string& what) {
  Log::Error("Static data file " + address + ": row " + std::to_string(index) + " skipped (" + what + ")");
}

}  // namespace isle
