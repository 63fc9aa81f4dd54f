#include "platform/Prefs.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "store/StoreFiles.h"

namespace isle {

namespace {
namespace fs = std::filesystem;

// A lock held by another program is waited for this long at the first try. While the
// store is failing, retries do not wait, so the game never stalls on every write.
constexpr int kBusyMs = 2000;

// A value as SQLite holds it.
struct Stored {
  int type = SQLITE_NULL;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
  sqlite3_int64 i = 0;
  double r = 0;
  std::string bytes;  // text or blob
};

Stored Column(sqlite3_stmt* s, int col) {
  Stored v;
  v.type = sqlite3_column_type(s, col);
  if (v.type == SQLITE_INTEGER) v.i = sqlite3_column_int64(s, col);
  if (v.type == SQLITE_FLOAT) v.r = sqlite3_column_double(s, col);
  if (v.type == SQLITE_TEXT || v.type == SQLITE_BLOB) {
    const void* p = v.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s, col))
                                          : sqlite3_column_blob(s, col);
    if (p) v.bytes.assign(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s, col)));
  }
  return v;
}

// A whole real as an integer, held at the ends of the 64-bit range.
std::optional<sqlite3_int64> WholeReal(double r) {
  if (!std::isfinite(r) || r != std::floor(r)) return std::nullopt;
  if (r >= 9.2e18) return INT64_MAX;
  if (r <= -9.2e18) return INT64_MIN;
  return static_cast<sqlite3_int64>(r);
}

// The integer a stored value stands for: an integer, decimal text, or a whole real
// (as a number or as text); none for anything else.
std::optional<sqlite3_int64> AsInteger(const Stored& v) {
  switch (v.type) {
    case SQLITE_INTEGER:
      return v.i;
    case SQLITE_FLOAT:
      return WholeReal(v.r);
    case SQLITE_TEXT: {
      const std::string& t = v.bytes;
      if (t.empty() || t.size() > 400) return std::nullopt;
      const char* first = t.data();
      const char* last = first + t.size();
      sqlite3_int64 n = 0;
      auto [ptr, ec] = std::from_chars(first, last, n);
      if (ptr == last && ec == std::errc()) return n;
      if (ptr == last && ec == std::errc::result_out_of_range) return t[0] == '-' ? INT64_MIN : INT64_MAX;
      // "12.0", "1e3": a whole number written as a real. Nothing before or after it.
      if (std::isspace(static_cast<unsigned char>(t[0]))) return std::nullopt;
      char* end = nullptr;
      double r = std::strtod(t.c_str(), &end);
      if (end != last) return std::nullopt;
      return WholeReal(r);
    }
    default:
      return std::nullopt;
  }
}

// A stored value as a warning shows it.
std::string Describe(const Stored& v) {
  switch (v.type) {
    case SQLITE_INTEGER:
      return std::to_string(v.i);
    case SQLITE_FLOAT: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "the real %.15g", v.r);
      return buf;
    }
    case SQLITE_TEXT: {
      std::string shown = v.bytes.size() > 40 ? v.bytes.substr(0, 40) + "..." : v.bytes;
      return "the text \"" + shown + "\"";
    }
    case SQLITE_BLOB:
      return "a blob of " + std::to_string(v.bytes.size()) + " bytes";
    default:
      return "no value";
  }
}

// Every value of the table kv of db into out; true when it read (a store without the
// table holds nothing).
bool ReadEverything(sqlite3* db, std::map<std::string, Stored>& out) {
  sqlite3_stmt* has = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='kv'", -1, &has,
                         nullptr) != SQLITE_OK)
    return false;
  int rc = sqlite3_step(has);
  sqlite3_finalize(has);
  if (rc == SQLITE_DONE) return true;
  if (rc != SQLITE_ROW) return false;
  sqlite3_stmt* all = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT k, v FROM kv", -1, &all, nullptr) != SQLITE_OK) return false;
  std::map<std::string, Stored> read;
  while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(all, 0);
    if (k) read[reinterpret_cast<const char*>(k)] = Column(all, 1);
  }
  sqlite3_finalize(all);
  if (rc != SQLITE_DONE) return false;
  out = std::move(read);
  return true;
}

// Tests kill the program at a chosen commit (ISLE_PREFS_KILL_AT_COMMIT=k: a SIGKILL
// right before the k-th commit to a store file), to prove that no kill leaves half a
// level's saves behind.
void KillBeforeCommitWhenAsked() {
  static const long target = [] {
    const char* v = std::getenv("ISLE_PREFS_KILL_AT_COMMIT");
    return v ? std::strtol(v, nullptr, 10) : 0L;
  }();
  static long commits = 0;
  if (target > 0 && ++commits == target) raise(SIGKILL);
}

// A copy of a damaged store file to read from, restored to the length its header
// gives (a cut file is padded with empty pages, so the pages before the cut still
// read; SQLite refuses a file shorter than its header says). Its write-ahead log
// is copied with it. False when no copy could be made.
bool MakeReadableCopy(const std::string& damaged, const std::string& copy) {
  std::error_code ec;
  fs::copy_file(damaged, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  if (fs::exists(damaged + "-wal", ec))
    fs::copy_file(damaged + "-wal", copy + "-wal", fs::copy_options::overwrite_existing, ec);
  unsigned char header[100] = {};
  {
    std::FILE* f = std::fopen(copy.c_str(), "rb");
    if (!f) return false;
    size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got < sizeof header) return true;  // not even a header: nothing will read
  }
  uintmax_t pageSize = (header[16] << 8) | header[17];
  if (pageSize == 1) pageSize = 65536;
  uintmax_t pages = (uintmax_t(header[28]) << 24) | (header[29] << 16) | (header[30] << 8) | header[31];
  if (pageSize >= 512 && pages > 0 && pages < (1u << 20) && fs::file_size(copy, ec) < pageSize * pages)
    fs::resize_file(copy, pageSize * pages, ec);
  return true;
}

// Copies every value that still reads from a damaged store file into the fresh
// store db, up to the first page that does not read; the number of values copied.
int SalvageValues(const std::string& damaged, sqlite3* into) {
  // The copy goes to the temporary folder: the damaged file's own folder may be the
  // reason it could not be set aside (read-only).
  static int copies = 0;
  std::error_code tmpEc;
  const std::string copy =
      (fs::temp_directory_path(tmpEc) /
       ("isle-prefs-reading-" + std::to_string(getpid()) + "-" + std::to_string(++copies) + ".sqlite"))
          .string();
  int copied = 0;
  sqlite3* from = nullptr;
  if (MakeReadableCopy(damaged, copy) &&
      sqlite3_open_v2(copy.c_str(), &from, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* put = nullptr;
    if (sqlite3_prepare_v2(from, "SELECT k, v FROM kv", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(into, "INSERT OR REPLACE INTO kv(k,v) VALUES(?1,?2)", -1, &put, nullptr) ==
            SQLITE_OK) {
      sqlite3_exec(into, "BEGIN", nullptr, nullptr, nullptr);
      while (sqlite3_step(read) == SQLITE_ROW) {
        int type = sqlite3_column_type(read, 1);
        if (sqlite3_column_type(read, 0) != SQLITE_TEXT || type == SQLITE_NULL) continue;
        sqlite3_bind_value(put, 1, sqlite3_column_value(read, 0));
        sqlite3_bind_value(put, 2, sqlite3_column_value(read, 1));
        if (sqlite3_step(put) == SQLITE_DONE) ++copied;
        sqlite3_reset(put);
      }
      sqlite3_exec(into, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(put);
  }
  sqlite3_close(from);
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy + suffix, ec);
  return copied;
}

}  // namespace

struct PrefsStore::Impl {
  std::string path;
  std::string setAside;
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  int busyMs = kBusyMs;
  // Changes not yet committed, by key (none: deleted); kept until a commit succeeds.
  std::map<std::string, std::optional<Stored>> changes;
  // The values last read from or written to the file: what the game plays on with
  // while the file cannot be read.
  std::map<std::string, Stored> known;
  bool knownComplete = false;  // known holds all the file held; false when nothing could be read
  // Keys read while nothing could be read: their changes stay in memory, never written.
  std::set<std::string> unreadable;
  std::set<std::string> warned;
  int depth = 0;      // open transactions
  std::string fault;  // the cause while the file cannot be opened or written; empty while it works
  bool memoryOnly = false;

  void Close() {
    for (auto* s : {get, put, del})
      if (s) sqlite3_finalize(s);
    get = put = del = nullptr;
    if (db) sqlite3_close(db);
    db = nullptr;
  }
  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  void SetBusy(int ms) {
    busyMs = ms;
    if (db) sqlite3_busy_timeout(db, ms);
  }

  // Opens the file for reading and writing; SQLITE_OK, or the code of the step that
  // failed (the connection is then closed, with cause filled in).
  int Open(std::string& cause) {
    if (path != ":memory:") {
      if (std::string folder = storefiles::FolderProblem(path); !folder.empty()) {
        cause = folder;
        return SQLITE_CANTOPEN;
      }
      std::error_code ec;
      fs::create_directories(fs::path(path).parent_path(), ec);
    }
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
      cause = storefiles::Cause(db, code, path);
      Close();
      return code;
    };
    if (rc != SQLITE_OK) return fail(rc);
    // SQLite falls back to reading when the file cannot be opened for writing.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyMs);
    // WAL with NORMAL sync: a commit survives an application crash at any moment.
    if ((rc = Exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
    if ((rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
    sqlite3_stmt* check = nullptr;
    if ((rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr)) != SQLITE_OK)
      return fail(rc);
    rc = sqlite3_step(check);
    bool ok =
        rc == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok) return fail(rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_CORRUPT : rc);
    if ((rc = Exec("CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY NOT NULL, v ANY) STRICT")) != SQLITE_OK)
      return fail(rc);
    if ((rc = sqlite3_prepare_v2(db, "SELECT v FROM kv WHERE k=?1", -1, &get, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(
             db, "INSERT INTO kv(k,v) VALUES(?1,?2) ON CONFLICT(k) DO UPDATE SET v=excluded.v", -1, &put,
             nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v2(db, "DELETE FROM kv WHERE k=?1", -1, &del, nullptr)) != SQLITE_OK)
      return fail(rc);
    return SQLITE_OK;
  }

  void OpenInMemory() {
    path = ":memory:";
    memoryOnly = true;
    std::string unused;
    Open(unused);
    knownComplete = true;
  }

  // What a file that cannot be opened for writing still holds: read through a
  // read-only connection, or, when no write-ahead log holds later commits, straight
  // from the file as it lies. False when nothing could be read.
  bool ReadWhatCanBeRead(bool& damaged) {
    damaged = false;
    std::error_code ec;
    auto st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found || ec == std::errc::not_a_directory) {
      known.clear();  // no file: nothing was ever stored there
      return true;
    }
    auto tryRead = [&](const std::string& name, int flags) {
      sqlite3* ro = nullptr;
      bool ok = sqlite3_open_v2(name.c_str(), &ro, flags, nullptr) == SQLITE_OK;
      if (ok) {
        sqlite3_busy_timeout(ro, 0);  // the lock was waited for already
        ok = ReadEverything(ro, known);
      }
      if (!ok && ro && storefiles::IsDamage(sqlite3_extended_errcode(ro))) damaged = true;
      sqlite3_close(ro);
      return ok;
    };
    if (tryRead(path, SQLITE_OPEN_READONLY)) return true;
    return !storefiles::LogHoldsCommits(path) &&
           tryRead(storefiles::ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  }

  void Fault(const std::string& what, const std::string& cause) {
    SetBusy(0);
    if (fault == cause) return;  // said once for each cause
    fault = cause;
    Log::Error("Preferences store " + path + " " + what + " (" + cause +
               "); the file is left as it is. Playing on with the values in memory; saving is retried on the "
               "next change");
  }

  void WarnOnce(const std::string& text) {
    if (warned.insert(text).second) Log::Warning(text);
  }

  enum class Read { Found, Absent, Failed };
  Read Lookup(const std::string& key, Stored& out) {
    if (auto c = changes.find(key); c != changes.end()) {
      if (!c->second) return Read::Absent;
      out = *c->second;
      return Read::Found;
    }
    if (get) {
      sqlite3_bind_text(get, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      int rc = sqlite3_step(get);
      if (rc == SQLITE_ROW) out = Column(get, 0);
      sqlite3_reset(get);
      if (rc == SQLITE_ROW) {
        known[key] = out;
        return Read::Found;
      }
      if (rc == SQLITE_DONE) {
        known.erase(key);
        return Read::Absent;
      }
      Fault("cannot be read", storefiles::Cause(db, rc, path));
    }
    if (knownComplete) {
      auto k = known.find(key);
      if (k == known.end()) return Read::Absent;
      out = k->second;
      return Read::Found;
    }
    unreadable.insert(key);
    return Read::Failed;
  }

  void Change(const std::string& key, std::optional<Stored> value) {
    changes[key] = std::move(value);
    if (unreadable.count(key))
      WarnOnce("Preferences: " + key + " could not be read from " + path +
               "; its new value is kept in memory only, so the stored one is never overwritten");
    if (depth == 0) Flush();
  }

  // Commits every change that may be written, in one transaction.
  void Flush() {
    std::vector<std::string> keys;
    for (const auto& [key, value] : changes)
      if (!unreadable.count(key)) keys.push_back(key);
    if (keys.empty()) return;
    if (!db) {
      std::string cause;
      if (Open(cause) != SQLITE_OK) {
        Fault("cannot be opened", cause);
        return;
      }
    }
    int rc = Exec("BEGIN IMMEDIATE");
    for (size_t n = 0; rc == SQLITE_OK && n < keys.size(); ++n) {
      const std::optional<Stored>& value = changes[keys[n]];
      sqlite3_stmt* s = value ? put : del;
      sqlite3_bind_text(s, 1, keys[n].c_str(), -1, SQLITE_TRANSIENT);
      if (value && value->type == SQLITE_INTEGER) sqlite3_bind_int64(s, 2, value->i);
      if (value && value->type == SQLITE_TEXT)
        sqlite3_bind_text(s, 2, value->bytes.data(), static_cast<int>(value->bytes.size()), SQLITE_TRANSIENT);
      // Reals and blobs are only written by a copy of a store (ImportRaw).
      if (value && value->type == SQLITE_FLOAT) sqlite3_bind_double(s, 2, value->r);
      if (value && value->type == SQLITE_BLOB)
        sqlite3_bind_blob(s, 2, value->bytes.data(), static_cast<int>(value->bytes.size()), SQLITE_TRANSIENT);
      rc = sqlite3_step(s);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
    if (rc == SQLITE_OK) {
      if (!memoryOnly) KillBeforeCommitWhenAsked();
      rc = Exec("COMMIT");
    }
    if (rc != SQLITE_OK) {
      std::string cause = storefiles::Cause(db, rc, path);
      if (!sqlite3_get_autocommit(db)) Exec("ROLLBACK");
      Fault("cannot be written", cause);
      // A lock or a full disk passes with the connection open; anything else is
      // retried with a connection opened afresh.
      const int primary = rc & 0xff;
      if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED && primary != SQLITE_FULL) Close();
      return;
    }
    for (const std::string& key : keys) {
      if (changes[key])
        known[key] = *changes[key];
      else
        known.erase(key);
      changes.erase(key);
    }
    if (!fault.empty()) {
      Log::Info("Preferences store " + path + " saves again; " + std::to_string(keys.size()) +
                " changed values written");
      fault.clear();
      SetBusy(kBusyMs);
    }
  }
};

PrefsStore::PrefsStore(const std::string& path) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.path = path;
  if (path == ":memory:") {
    m.OpenInMemory();
    return;
  }
  std::string cause;
  int rc = m.Open(cause);
  if (rc == SQLITE_OK) {
    m.knownComplete = ReadEverything(m.db, m.known);
    return;
  }
  bool damagedToo = false;
  if (!storefiles::IsDamage(rc)) {
    // A passing fault (disk full, read-only, locked, no folder): the file is the
    // player's progress and stays exactly as it is.
    m.knownComplete = m.ReadWhatCanBeRead(damagedToo);
    if (!damagedToo) {
      m.Fault("cannot be opened", cause);
      if (m.knownComplete)
        Log::Warning("Preferences: " + std::to_string(m.known.size()) + " values read from " + path);
      else
        Log::Error("Preferences: nothing could be read from " + path + "; playing on with default values");
      return;
    }
    // Damaged behind the fault (a broken file in a read-only folder): it cannot be
    // moved, so what still reads is played in memory.
    cause = "the file is not a sound database; " + cause;
  }
  // Damaged: keep the file for inspection (never delete what may be the player's
  // data) and start a fresh store with every value that still reads.
  if (!damagedToo) m.setAside = storefiles::SetAside(path);
  if (!m.setAside.empty()) {
    Log::Error("Preferences store " + path + " is damaged (" + cause + "); set aside as " + m.setAside +
               ", starting a fresh store");
  } else {
    Log::Error("Preferences store " + path + " is damaged (" + cause +
               ") and cannot be set aside; the file is left as it is, playing on in memory");
  }
  if (m.setAside.empty() || m.Open(cause) != SQLITE_OK) {
    if (!m.setAside.empty())
      Log::Error("Preferences store " + path + " cannot be opened (" + cause + "); using a store in memory");
    m.OpenInMemory();
  }
  // From the set-aside file, or from the file where it lies when it could not be moved.
  const std::string source = m.setAside.empty() ? path : m.setAside;
  int copied = SalvageValues(source, m.db);
  Log::Warning("Preferences: " + std::to_string(copied) + " values recovered from the damaged store " +
               source);
  m.knownComplete = ReadEverything(m.db, m.known);
}

PrefsStore::~PrefsStore() {
  // A last try for changes that waited (a lock may be gone by now), then a plain word
  // on what is lost.
  Impl& m = *impl_;
  if (!m.changes.empty() && !m.memoryOnly) {
    m.depth = 0;
    m.Flush();
    size_t lost = 0;
    for (const auto& [key, value] : m.changes)
      if (!m.unreadable.count(key)) ++lost;
    if (lost > 0)
      Log::Error("Preferences store " + m.path + ": " + std::to_string(lost) +
                 " changed values could not be saved (" + m.fault + ")");
  }
  m.Close();
}

const std::string& PrefsStore::path() const { return impl_->path; }
const std::string& PrefsStore::setAsidePath() const { return impl_->setAside; }
bool PrefsStore::HasUnsavedChanges() const { return !impl_->changes.empty(); }

int PrefsStore::GetInt(const std::string& key, int def, int lo, int hi) {
  Stored v;
  if (impl_->Lookup(key, v) != Impl::Read::Found) return def;
  std::optional<sqlite3_int64> n = AsInteger(v);
  if (!n) {
    impl_->WarnOnce("Preferences: " + key + " holds " + Describe(v) + ", not an integer; read as " +
                    std::to_string(def));
    return def;
  }
  if (*n < lo || *n > hi) {
    const int bound = *n < lo ? lo : hi;
    impl_->WarnOnce("Preferences: " + key + " holds " + Describe(v) + ", out of range; read as " +
                    std::to_string(bound));
    return bound;
  }
  return static_cast<int>(*n);
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) {
  Stored v;
  if (impl_->Lookup(key, v) != Impl::Read::Found) return def;
  if (v.type == SQLITE_TEXT) return v.bytes;
  impl_->WarnOnce("Preferences: " + key + " holds " + Describe(v) + ", not text; read as \"" + def + "\"");
  return def;
}

void PrefsStore::SetInt(const std::string& key, int value) {
  Stored v;
  v.type = SQLITE_INTEGER;
  v.i = value;
  impl_->Change(key, std::move(v));
}

void PrefsStore::SetString(const std::string& key, const std::string& value) {
  Stored v;
  v.type = SQLITE_TEXT;
  v.bytes = value;
  impl_->Change(key, std::move(v));
}

bool PrefsStore::HasKey(const std::string& key) {
  Stored v;
  return impl_->Lookup(key, v) == Impl::Read::Found;
}

void PrefsStore::DeleteKey(const std::string& key) { impl_->Change(key, std::nullopt); }

void PrefsStore::DeleteAll() {
  Impl& m = *impl_;
  std::set<std::string> keys;
  if (m.db) {
    sqlite3_stmt* all = nullptr;
    if (sqlite3_prepare_v2(m.db, "SELECT k FROM kv", -1, &all, nullptr) == SQLITE_OK)
      while (sqlite3_step(all) == SQLITE_ROW)
        if (const unsigned char* k = sqlite3_column_text(all, 0))
          keys.insert(reinterpret_cast<const char*>(k));
    sqlite3_finalize(all);
  }
  for (const auto& [key, value] : m.known) keys.insert(key);
  for (const auto& [key, value] : m.changes) keys.insert(key);
  BeginTransaction();
  for (const std::string& key : keys) m.Change(key, std::nullopt);
  EndTransaction();
}

std::vector<PrefsStore::RawValue> PrefsStore::ExportRaw() {
  Impl& m = *impl_;
  std::map<std::string, Stored> all;
  if (!m.db || !ReadEverything(m.db, all)) all = m.known;
  for (const auto& [key, value] : m.changes) {
    if (value)
      all[key] = *value;
    else
      all.erase(key);
  }
  std::vector<RawValue> out;
  for (const auto& [key, v] : all) {
    if (v.type == SQLITE_NULL) continue;
    out.push_back({key, v.type, v.i, v.r, v.bytes});
  }
  return out;
}

void PrefsStore::ImportRaw(const std::vector<RawValue>& values) {
  BeginTransaction();
  for (const RawValue& raw : values) {
    Stored v;
    v.type = raw.type;
    v.i = raw.i;
    v.r = raw.r;
    v.bytes = raw.bytes;
    impl_->Change(raw.key, std::move(v));
  }
  EndTransaction();
}

void PrefsStore::BeginTransaction() { ++impl_->depth; }

void PrefsStore::EndTransaction() {
  if (impl_->depth > 0 && --impl_->depth == 0) impl_->Flush();
}

namespace Prefs {
int GetInt(const std::string& key, int def, int lo, int hi) {
  return Engine::Current().prefs().GetInt(key, def, lo, hi);
}
std::string GetString(const std::string& key, const std::string& def) {
  return Engine::Current().prefs().GetString(key, def);
}
void SetInt(const std::string& key, int value) { Engine::Current().prefs().SetInt(key, value); }
void SetString(const std::string& key, const std::string& value) {
  Engine::Current().prefs().SetString(key, value);
}
bool HasKey(const std::string& key) { return Engine::Current().prefs().HasKey(key); }
void DeleteKey(const std::string& key) { Engine::Current().prefs().DeleteKey(key); }

Transaction::Transaction() : store_(&Engine::Current().prefs()) { store_->BeginTransaction(); }
Transaction::~Transaction() { store_->EndTransaction(); }
}  // namespace Prefs

}  // namespace isle
