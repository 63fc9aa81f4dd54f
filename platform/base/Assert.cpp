#include "platform/Assert.h"

#include <cstdlib>
#include <string>

#include "platform/Log.h"

namespace isle::detail {

void AssertFailed(std::string_view condition, std::string_view message, const char* file, int line) {
  // The process ends here: the line goes to the console even where it was off.
  Log::SetConsole(true);
  Log::Error(std::string(file) + ":" + std::to_string(line) + ": check failed: " + std::string(condition) +
             ": " + std::string(message));
  std::abort();
}

}  // namespace isle::detail
