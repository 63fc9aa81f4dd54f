/*
 * Keeps analytics records in an SQLite table and prints them. The constructor tries the file, then
 * a fresh file if the old one is damaged, and at last a database in memory, so that reporting goes
 * on. Open checks the database and prepares the insert that Write reuses for each record. The
 * static readers work on a path without a store object, through a connection of their own that
 * does not write.
 */
#include "platform/analytics/AnalyticsStore.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/Log.h"
#include "store/StoreFiles.h"

namespace isle {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS analytics("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT NOT NULL, game_time REAL NOT NULL, "
    "kind TEXT NOT NULL, subject TEXT NOT NULL, detail TEXT NOT NULL)";

std::string NowUtc() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  // The part of the second that time_t cannot carry.
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  // Fixed-width fields from year to millisecond make the text sort in order of time.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  return buf;
}

std::string Text(sqlite3_stmt* s, int col) {
  const unsigned char* t = sqlite3_column_text(s, col);
  // sqlite3_column_text returns null for an SQL NULL, from which a std::string must not be built.
  return t ? reinterpret_cast<const char*>(t) : "";
}

// Appends to out in the order of insertion. False means that the query could not be prepared, for
// instance because the table is missing.
bool ReadRows(sqlite3* db, std::vector<AnalyticsRecord>& out) {
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT id, time, game_time, kind, subject, detail FROM analytics ORDER BY id",
                         -1, &q, nullptr) != SQLITE_OK)
    return false;
  while (sqlite3_step(q) == SQLITE_ROW) {
    AnalyticsRecord r;
    r.id = sqlite3_column_int64(q, 0);
    r.time = Text(q, 1);
    r.gameTime = sqlite3_column_double(q, 2);
    r.kind = Text(q, 3);
    r.subject = Text(q, 4);
    r.detail = Text(q, 5);
    out.push_back(std::move(r));
  }
  sqlite3_finalize(q);
  return true;
}

}  // namespace

struct AnalyticsStore::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  void Close() {
    // The statement goes first: sqlite3_close refuses to close a connection that still has open
    // statements. Clearing both pointers makes a second Close harmless and lets Open start afresh.
    if (insert) sqlite3_finalize(insert);
    insert = nullptr;
    if (db) sqlite3_close(db);
    db = nullptr;
  }
};

AnalyticsStore::AnalyticsStore(const std::string& path) : path_(path), impl_(std::make_unique<Impl>()) {
  int rc = Open();
  if (rc == SQLITE_OK) return;
  // The cause is taken before Close, while the connection still holds its error message.
  std::string why = storefiles::Cause(impl_->db, rc, path_);
  impl_->Close();
  // Only damage moves the file aside. Other failures, such as a read-only file, leave it in place
  // and go straight to memory.
  if (storefiles::IsDamage(rc)) {
    // A broken file is kept for inspection and a fresh one begins; reports are not
    // worth salvaging.
    std::string aside = storefiles::SetAside(path_);
    if (!aside.empty()) {
      Log::Error("Analytics store " + path_ + " is damaged (" + why + "); set aside as " + aside +
                 ", starting a fresh store");
      if ((rc = Open()) == SQLITE_OK) return;
      // The message below should tell why the fresh file failed, not why the old one did.
      why = storefiles::Cause(impl_->db, rc, path_);
      impl_->Close();
    }
  }
  Log::Error("Analytics store " + path_ + " cannot be opened (" + why + "); recording in memory");
  // Open skips the folder steps for this name.
  path_ = ":memory:";
  Open();
}

AnalyticsStore::~AnalyticsStore() { impl_->Close(); }

// Returns SQLITE_OK only with the insert statement ready. After a failure the connection may still
// be open, so the constructor calls Close before it tries again.
int AnalyticsStore::Open() {
  if (path_ != ":memory:") {
    if (!storefiles::FolderProblem(path_).empty()) return SQLITE_CANTOPEN;
    std::error_code ec;
    // SQLite creates a missing file but not its folder. An error here is not looked at, because
    // the open that follows fails in that case.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  }
  int rc = sqlite3_open_v2(path_.c_str(), &impl_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(impl_->db, 1);
  // SQLite may open a write-protected file read-only although writing was asked for; this reports
  // it now and not at the first Write.
  if (sqlite3_db_readonly(impl_->db, "main") == 1) return SQLITE_READONLY;
  // Waits up to two seconds for a lock held by another connection before it gives up.
  sqlite3_busy_timeout(impl_->db, 2000);
  // With a write-ahead log, another connection can read the records while this one writes.
  if ((rc = sqlite3_exec(impl_->db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
    return rc;
  sqlite3_stmt* check = nullptr;
  if ((rc = sqlite3_prepare_v2(impl_->db, "PRAGMA quick_check", -1, &check, nullptr)) != SQLITE_OK) return rc;
  // A sound database answers with the single row "ok"; otherwise the first row describes a
  // problem.
  rc = sqlite3_step(check);
  const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
  bool ok = verdict && std::string(reinterpret_cast<const char*>(verdict)) == "ok";
  sqlite3_finalize(check);
  // A check that ran but did not say ok counts as damage, which makes the constructor set the file
  // aside. If the step itself failed, for example on a lock, its own code is returned.
  if (!ok) return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
  if ((rc = sqlite3_exec(impl_->db, kSchema, nullptr, nullptr, nullptr)) != SQLITE_OK) return rc;
  return sqlite3_prepare_v2(
      impl_->db, "INSERT INTO analytics(time, game_time, kind, subject, detail) VALUES(?1,?2,?3,?4,?5)", -1,
      &impl_->insert, nullptr);
}

bool AnalyticsStore::Write(const std::string& kind, const std::string& subject, const std::string& detail,
                           double gameTime) {
  sqlite3_stmt* s = impl_->insert;
  // There is no statement when even the database in memory could not be opened.
  if (!s) return false;
  const std::string time = NowUtc();
  // SQLITE_TRANSIENT makes SQLite take its own copy of the text. Parameters count from 1, while
  // the columns in ReadRows count from 0.
  sqlite3_bind_text(s, 1, time.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_double(s, 2, gameTime);
  sqlite3_bind_text(s, 3, kind.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 4, subject.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 5, detail.c_str(), -1, SQLITE_TRANSIENT);
  bool ok = sqlite3_step(s) == SQLITE_DONE;
  if (!ok)
    Log::Error("Analytics store: report " + kind + " not recorded (" + sqlite3_errmsg(impl_->db) + ")");
  // The reset makes the statement ready for the next report and must also follow a failed step. It
  // comes after the error message is read.
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return ok;
}

std::vector<AnalyticsRecord> AnalyticsStore::ReadAll() const {
  std::vector<AnalyticsRecord> out;
  if (impl_->db) ReadRows(impl_->db, out);
  return out;
}

std::string AnalyticsStore::PathIn(const std::string& dataDir) {
  return (std::filesystem::path(dataDir) / "analytics.sqlite").string();
}

bool AnalyticsStore::ReadFile(const std::string& path, std::vector<AnalyticsRecord>& out, std::string& why) {
  std::error_code ec;
  // The check gives a plain message for a folder without records; a read-only open would not
  // create the file but would only report that it cannot open it.
  if (!std::filesystem::exists(path, ec)) {
    why = "no analytics recorded yet (" + path + " does not exist)";
    return false;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    why = std::string("cannot open ") + path + ": " + (db ? sqlite3_errmsg(db) : "unknown error");
    if (db) sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, 2000);
  bool ok = ReadRows(db, out);
  if (!ok) why = std::string("cannot read ") + path + ": " + sqlite3_errmsg(db);
  sqlite3_close(db);
  // The second try ignores the write-ahead log, so it is made only when the log holds no commits
  // that would be missed.
  if (!ok && !storefiles::LogHoldsCommits(path)) {
    // A folder that cannot be written cannot hold the lock index: read the file as it lies.
    sqlite3* still = nullptr;
    if (sqlite3_open_v2(storefiles::ImmutableUri(path).c_str(), &still,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
      // Drops rows from the first attempt so that none appears twice.
      out.clear();
      ok = ReadRows(still, out);
    }
    // Closing a null handle does nothing, and a failed open may still have left one to close.
    sqlite3_close(still);
  }
  return ok;
}

// One record per line with tabs between the fields; a game time of 1.5 prints as 1.500.
void AnalyticsStore::Print(const std::vector<AnalyticsRecord>& records, std::ostream& out) {
  for (const auto& r : records) {
    char gt[32];
    std::snprintf(gt, sizeof gt, "%.3f", r.gameTime);
    out << r.id << '\t' << r.time << '\t' << gt << '\t' << r.kind << '\t' << r.subject << '\t' << r.detail
        << '\n';
  }
}

// Returns 0 on success and 1 on failure, like a process exit code; the reason goes to err, so out
// carries records only.
int AnalyticsStore::PrintFolder(const std::string& dataDir, std::ostream& out, std::ostream& err) {
  std::vector<AnalyticsRecord> records;
  std::string why;
  if (!ReadFile(PathIn(dataDir), records, why)) {
    err << why << '\n';
    return 1;
  }
  Print(records, out);
  return 0;
}

}  // namespace isle
