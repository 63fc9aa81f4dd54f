#pragma once
// The analytics stand-in's record: one row per report in the table "analytics" of a
// SQLite database ("analytics.sqlite" in the data folder, or in memory), with the
// wall-clock time, the game time and what was reported. Read back by the tests and
// by "islepavers --analytics".
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace isle {

struct AnalyticsRecord {
  int64_t id = 0;       // row number, in order of writing
  std::string time;     // UTC, "2024-05-01T12:00:00.123Z"
  double gameTime = 0;  // seconds of the engine's clock at the report
  std::string kind;     // "track_start", "account", "account_type", "mission_begin",
                        // "mission_completed", "mission_failed", "event"
  std::string subject;  // application id, account, mission id or event id
  std::string detail;   // JSON object: channel, failure cause, event values; "{}" when none
};

class AnalyticsStore {
 public:
  // ":memory:" keeps the records in memory. A file SQLite reports as not a database
  // or corrupt is set aside (renamed, error line) and a fresh one begins; a file that
  // cannot be opened for another reason (full disk, read-only, locked) is left as it
  // is, with an error line, and the run records in memory.
  explicit AnalyticsStore(const std::string& path);
  ~AnalyticsStore();
  AnalyticsStore(const AnalyticsStore&) = delete;
  AnalyticsStore& operator=(const AnalyticsStore&) = delete;

  // Committed before it returns; false (error line) when the write failed.
  bool Write(const std::string& kind, const std::string& subject, const std::string& detail, double gameTime);
  std::vector<AnalyticsRecord> ReadAll() const;
  const std::string& path() const { return path_; }

  // The store's file in a data folder.
  static std::string PathIn(const std::string& dataDir);
  // Reads a store file without creating it; false with why when it is missing or unreadable.
  static bool ReadFile(const std::string& path, std::vector<AnalyticsRecord>& out, std::string& why);
  // One line per record: id, time, game time, kind, subject, detail.
  static void Print(const std::vector<AnalyticsRecord>& records, std::ostream& out);
  // "islepavers --analytics": prints the store of a data folder to out, or why it
  // cannot to err; the program's exit code (0, or 1 when the store cannot be read).
  static int PrintFolder(const std::string& dataDir, std::ostream& out, std::ostream& err);

 private:
  struct Impl;
  int Open();  // SQLITE_OK or the failing step's code
  std::string path_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace isle
