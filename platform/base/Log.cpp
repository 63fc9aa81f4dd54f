/*
 * Sends each message to a spdlog logger, whose sinks are the console and an optional file, and to
 * every live LogCapture, which keeps lines in memory. One LogState, made on first use, holds the
 * logger and the list of captures. Info, Warning and Error all go through Write, and captures
 * receive the text even with console and file both off.
 */
#include "platform/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/Utf8.h"

namespace isle {

namespace {
struct LogState {
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<spdlog::sinks::sink> console;
  std::shared_ptr<spdlog::sinks::sink> file;
  // Guards captures. Write takes it before a capture's own mutex_; taking the two in the opposite
  // order elsewhere could deadlock.
  std::mutex captureMutex;
  // Not owned: a capture adds itself when constructed and removes itself when destroyed.
  std::vector<LogCapture*> captures;
  bool consoleOn = true;

  LogState() {
    console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console->set_pattern("[%H:%M:%S.%e] [%l] %v");
    logger = std::make_shared<spdlog::logger>("isle", console);
    logger->set_level(spdlog::level::info);
    // Info is the lowest level written here, so each line is flushed at once and is not left in a
    // buffer if the process aborts.
    logger->flush_on(spdlog::level::info);
  }
};
LogState& State() {
  static LogState s;
  return s;
}

void Write(LogLevel level, std::string_view raw) {
  // Lines carry outside text (a saved name, file contents): keep them valid UTF-8.
  std::string fixed;
  std::string_view text = raw;
  // The repaired text is stored in fixed because a view of ValidUtf8's temporary would dangle
  // after this statement. Text that is already valid is passed on without a copy.
  if (!IsValidUtf8(raw)) text = fixed = ValidUtf8(raw);
  auto& s = State();
  if (s.consoleOn || s.file) {
    switch (level) {
      case LogLevel::Info:
        // The text is an argument, not the format, so braces inside it are printed as they are.
        s.logger->info("{}", text);
        break;
      case LogLevel::Warning:
        s.logger->warn("{}", text);
        break;
      case LogLevel::Error:
        s.logger->error("{}", text);
        break;
    }
  }
  // Held through the append, so no capture can leave the list and be destroyed while it is written
  // to.
  std::lock_guard lock(s.captureMutex);
  LogCaptureAppend(level, text);
}
}  // namespace

// Does not lock captureMutex itself: Write already holds it, and one thread must not lock a
// std::mutex twice.
void LogCaptureAppend(LogLevel level, std::string_view text) {
  auto& s = State();
  for (LogCapture* c : s.captures) {
    std::lock_guard lock(c->mutex_);
    c->lines_.push_back({level, std::string(text)});
  }
}

namespace Log {
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

void OpenFile(const std::string& path, size_t maxFileBytes, size_t oldFiles) {
  auto& s = State();
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  // A log left larger than the limit (an older build let it grow) keeps only its
  // newest lines, so the files stay within their bound from the first line on.
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size > maxFileBytes) {
    // Keeping half the limit leaves room to grow before the next rotation: with a limit of 1000
    // and a file of 5000 bytes, the last 500 are read, from offset 4500.
    std::string tail(maxFileBytes / 2, '\0');
    {
      // The inner block closes the input before the same file is truncated below.
      std::ifstream in(path, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(size - tail.size()));
      in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
      tail.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    }
    const size_t firstLine = tail.find('\n');
    // The tail may begin in the middle of a line, so everything up to the first newline goes; with
    // no newline nothing is kept.
    tail.erase(0, firstLine == std::string::npos ? tail.size() : firstLine + 1);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << tail;
  }
  try {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, maxFileBytes, oldFiles);
    sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    auto& sinks = s.logger->sinks();
    // The previous file sink is removed only after the new one has opened, so a failed open leaves
    // logging to the old file in place.
    if (s.file) sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
    s.file = sink;
    sinks.push_back(sink);
  } catch (const spdlog::spdlog_ex& e) {
    s.logger->error("Log file could not be opened: {} ({})", path, e.what());
  }
}

void CloseFile() {
  auto& s = State();
  if (!s.file) return;
  auto& sinks = s.logger->sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
  s.file.reset();
}

void SetConsole(bool on) {
  auto& s = State();
  // Without this check a second SetConsole(true) would add the console sink twice and print each
  // line double.
  if (on == s.consoleOn) return;
  s.consoleOn = on;
  auto& sinks = s.logger->sinks();
  if (on)
    sinks.insert(sinks.begin(), s.console);
  else
    sinks.erase(std::remove(sinks.begin(), sinks.end(), s.console), sinks.end());
}
}  // namespace Log

LogCapture::LogCapture() {
  auto& s = State();
  std::lock_guard lock(s.captureMutex);
  s.captures.push_back(this);
}
LogCapture::~LogCapture() {
  auto& s = State();
  std::lock_guard lock(s.captureMutex);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}
std::vector<LogCapture::Line> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}
std::vector<std::string> LogCapture::texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& l : lines_) out.push_back(l.text);
  return out;
}
// Takes no lock here, since IndexOf locks mutex_ itself.
bool LogCapture::Has(std::string_view text) const { return IndexOf(text) >= 0; }
bool LogCapture::HasPrefix(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  for (auto& l : lines_)
    if (std::string_view(l.text).substr(0, prefix.size()) == prefix) return true;
  return false;
}
int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](auto& l) { return l.text == text; }));
}
int LogCapture::IndexOf(std::string_view text) const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].text == text) return static_cast<int>(i);
  return -1;
}
int LogCapture::CountLevel(LogLevel level) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](auto& l) { return l.level == level; }));
}
void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace isle
