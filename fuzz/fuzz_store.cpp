// Fuzz target: opening a damaged store. The input becomes the preferences store file
// of a data folder (or, when it begins with "WAL", a file and its write-ahead log: the
// rest split at the middle), and the analytics store file. Opening must not fail: a
// broken file is set aside, a sound one kept; every read gives a value in range; a
// write reads back at once; and a value written when saving worked is there after
// reopening, in a store that opens without being set aside again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/analytics/AnalyticsStore.h"

using namespace isle;
namespace fs = std::filesystem;

namespace {
fs::path g_dir;

void Check(bool ok) {
  if (!ok) std::abort();
}

void WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

const char* const kIntKeys[] = {"LevelId", "Coin",         "CoinLevel",     "BalanceLevel",
                                "Score",   "CurSkin",      "CurBrick",      "ADaward",
                                "CoinBuy", "SettingAudio", "SettingVibrate"};
const char* const kTextKeys[] = {"Name", "Skins", "Bricks"};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsole(std::getenv("ISLE_FUZZ_LOG") != nullptr);
  g_dir = fs::temp_directory_path() / ("isle-fuzz-store-" + std::to_string(getpid()));
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_dir, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  fs::create_directories(g_dir, ec);
  const std::string prefs = (g_dir / "prefs.sqlite").string();
  if (size >= 3 && data[0] == 'W' && data[1] == 'A' && data[2] == 'L') {
    const size_t half = 3 + (size - 3) / 2;
    WriteFile(prefs, data + 3, half - 3);
    WriteFile(prefs + "-wal", data + half, size - half);
  } else {
    WriteFile(prefs, data, size);
  }
  WriteFile(g_dir / "analytics.sqlite", data, size);

  bool saved = false;
  {
    PrefsStore store(prefs);
    Check(store.GetInt("LevelId", 1, 1) >= 1);
    Check(store.GetInt("Coin", 0, 0) >= 0);
    for (const char* key : kIntKeys) store.GetInt(key, 0);
    for (const char* key : kTextKeys) store.GetString(key, "0");
    store.SetInt("Coin", 7);
    Check(store.GetInt("Coin", 0, 0) == 7);
    store.SetString("Name", "fuzz");
    Check(store.GetString("Name", "Player") == "fuzz");
    saved = !store.HasUnsavedChanges();
  }
  if (saved) {
    PrefsStore again(prefs);
    Check(again.setAsidePath().empty());
    Check(again.GetInt("Coin", 0, 0) == 7);
    Check(again.GetString("Name", "Player") == "fuzz");
  }

  AnalyticsStore analytics((g_dir / "analytics.sqlite").string());
  Check(analytics.Write("event", "Fuzz", "{}", 0));
  Check(!analytics.ReadAll().empty());
  return 0;
}
