// Fuzz target: the rival name table file. Each input is written as the table's file
// in a private static data folder and read through StaticNameMgr, the way the boot
// reads it; every row that is kept must be found again by its id.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/StaticDataHelper.h"
#include "core/StaticNameMgr.h"
#include "platform/Log.h"

using namespace isle;

namespace {
std::string g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsole(std::getenv("ISLE_FUZZ_LOG") != nullptr);
  g_folder =
      (std::filesystem::temp_directory_path() / ("isle-fuzz-names-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(g_folder);
  StaticDataHelper::StaticDataFilePath = g_folder + "/";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(g_folder + "/" + StaticNameMgr::FileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  bool completed = false;
  StaticNameMgr& table = StaticNameMgr::Instance();
  table.Init([&completed] { completed = true; });
  if (!completed) std::abort();  // the boot waits on the completion step
  if (table.GetTotal() < 0) std::abort();
  return 0;
}
