#pragma once
// The debug log: information, warning and error lines to the console (stderr) and
// to a file in the data folder. Texts are passed through byte for byte, except
// bytes that are not UTF-8, which become U+FFFD. The file is bounded: when it
// reaches its limit it becomes <name>.1.<ext> (the older ones move up by one, the
// oldest is dropped) and a new file begins.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace isle {

enum class LogLevel { Info, Warning, Error };

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
// Sends the log to this file too (created with its folder); console only until then.
// At most maxFileBytes per file and oldFiles older files beside it: 4 MB in all by
// default. A file already larger than the limit keeps only its newest lines.
void OpenFile(const std::string& path, size_t maxFileBytes = 1024 * 1024, size_t oldFiles = 3);
// Stops writing to the file (tests; the program keeps its file to the end).
void CloseFile();
// Console output off (tests keep the log quiet unless asked).
void SetConsole(bool on);
}  // namespace Log

void LogCaptureAppend(LogLevel level, std::string_view text);

// Collects every line written while it exists (tests read the log through it).
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> lines() const;
  std::vector<std::string> texts() const;
  // True when some line equals text exactly.
  bool Has(std::string_view text) const;
  // True when some line starts with prefix.
  bool HasPrefix(std::string_view prefix) const;
  int Count(std::string_view text) const;
  // Index of the first line equal to text, or -1.
  int IndexOf(std::string_view text) const;
  int CountLevel(LogLevel level) const;
  void Clear();

 private:
  friend void LogCaptureAppend(LogLevel, std::string_view);
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace isle
