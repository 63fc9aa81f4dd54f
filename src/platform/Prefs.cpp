/*
 * Keeps integer and text values under string keys in one SQLite table, and gets going again when
 * the database file will not open. The constructor tries the file, then a fresh file after moving
 * the old one aside, then a database in memory, and finally copies over whatever rows of the old
 * file still read. After that, the accessors share three prepared statements, so each call binds,
 * steps and resets before the next one can use them. When a statement is missing, reads give the
 * default and writes do nothing. The free functions at the end forward to the store of the current
 * engine.
 */
#include "platform/Prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace isle {

struct PrefsStore::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;

  // Statements go first, because sqlite3_close refuses to close a connection that still has
  // unfinalized ones. Clearing the pointers makes a second call harmless and lets Open run again
  // on the same Impl.
  void Close() {
    for (auto* s : {get, put, del})
      if (s) sqlite3_finalize(s);
    get = put = del = nullptr;
    if (db) sqlite3_close(db);
    db = nullptr;
  }
  bool Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  // Must be read before Close, which drops the handle that holds the message.
  std::string Error() const { return db ? sqlite3_errmsg(db) : "cannot open"; }
};

namespace {
namespace fs = std::filesystem;

// A copy of a damaged store file to read from, restored to the length its header
// gives (a cut file is padded with empty pages, so the pages before the cut still
// read; SQLite refuses a file shorter than its header says). Its write-ahead log
// is copied with it. False when no copy could be made.
bool MakeReadableCopy(const std::string& damaged, const std::string& copy) {
  std::error_code ec;
  fs::copy_file(damaged, copy, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  // SQLite finds the log by the database name plus "-wal", so the copy has to carry the matching
  // name.
  if (fs::exists(damaged + "-wal", ec)) fs::copy_file(damaged + "-wal", copy + "-wal", fs::copy_options::overwrite_existing, ec);
  unsigned char header[100] = {};
  {
    std::FILE* f = std::fopen(copy.c_str(), "rb");
    if (!f) return false;
    size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got < sizeof header) return true;  // not even a header: nothing will read
  }
  // The header stores numbers high byte first: bytes 0x10 0x00 give 4096. The field has 16 bits,
  // so 65536 is written as 1.
  uintmax_t pageSize = (header[16] << 8) | header[17];
  if (pageSize == 1) pageSize = 65536;
  uintmax_t pages = (uintmax_t(header[28]) << 24) | (header[29] << 16) | (header[30] << 8) | header[31];
  // The copy is only ever lengthened: 10 pages of 4096 bytes bring a file of 30000 bytes to 40960.
  // The page limit stops a garbled header from asking for an enormous file. If the size cannot be
  // read, file_size returns the largest value and nothing is resized.
  if (pageSize >= 512 && pages > 0 && pages < (1u << 20) && fs::file_size(copy, ec) < pageSize * pages)
    fs::resize_file(copy, pageSize * pages, ec);
  return true;
}

// Copies every value that still reads from a damaged store file into the fresh
// store db, up to the first page that does not read; the number of values copied.
int SalvageValues(const std::string& damaged, sqlite3* into) {
  const std::string copy = damaged + ".reading";
  int copied = 0;
  sqlite3* from = nullptr;
  if (MakeReadableCopy(damaged, copy) &&
      sqlite3_open_v2(copy.c_str(), &from, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* put = nullptr;
    if (sqlite3_prepare_v2(from, "SELECT k, v FROM kv", -1, &read, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(into, "INSERT OR REPLACE INTO kv(k,v) VALUES(?1,?2)", -1, &put, nullptr) == SQLITE_OK) {
      // One transaction for the whole copy avoids a commit per row.
      sqlite3_exec(into, "BEGIN", nullptr, nullptr, nullptr);
      // The end of the table and a read error both end the loop, and the rows copied up to then
      // are still committed.
      while (sqlite3_step(read) == SQLITE_ROW) {
        int type = sqlite3_column_type(read, 1);
        // Only what the Set methods write is taken over: a text key with an integer or text value.
        // Other rows are skipped and not counted.
        if (sqlite3_column_type(read, 0) != SQLITE_TEXT || (type != SQLITE_INTEGER && type != SQLITE_TEXT)) continue;
        sqlite3_bind_value(put, 1, sqlite3_column_value(read, 0));
        sqlite3_bind_value(put, 2, sqlite3_column_value(read, 1));
        if (sqlite3_step(put) == SQLITE_DONE) ++copied;
        // A statement must be reset before it can be bound again for the next row.
        sqlite3_reset(put);
      }
      sqlite3_exec(into, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Finalizing or closing a null pointer does nothing, so this cleanup also serves when an
    // earlier step failed.
    sqlite3_finalize(read);
    sqlite3_finalize(put);
  }
  sqlite3_close(from);
  std::error_code ec;
  // The copy was opened for writing, so SQLite may have made side files next to it; they go after
  // the connection is closed.
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(copy + suffix, ec);
  return copied;
}
}  // namespace

PrefsStore::PrefsStore(const std::string& path) : path_(path), impl_(std::make_unique<Impl>()) {
  if (Open()) return;
  std::string why = impl_->Error();
  // Releases the file before it is renamed and clears the Impl for the next Open.
  impl_->Close();
  if (path_ != ":memory:") {
    // Keep the damaged file for inspection; never delete what may be the player's data.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    setAside_ = path_ + ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    // With stamp 100 the name ends in ".damaged-100", and if that is taken, in ".damaged-100-2".
    for (int n = 2; fs::exists(setAside_, ec); ++n)  // never over an earlier one
      setAside_ = path_ + ".damaged-" + std::to_string(stamp) + "-" + std::to_string(n);
    fs::rename(path_, setAside_, ec);
    // The write-ahead log may hold the latest commits: it goes with the file.
    if (fs::exists(path_ + "-wal", ec)) fs::rename(path_ + "-wal", setAside_ + "-wal", ec);
    // The shared-memory file is only an index of the old log, which SQLite can rebuild, so it is
    // dropped rather than kept.
    fs::remove(path_ + "-shm", ec);
    Log::Error("Preferences store " + path_ + " is damaged (" + why + "); set aside as " +
               setAside_ + ", starting a fresh store");
  }
  if (!Open()) {
    Log::Error("Preferences store " + path_ + " cannot be opened (" + impl_->Error() +
               "); using a store in memory");
    // From here on values last only as long as this object.
    impl_->Close();
    path_ = ":memory:";
    Open();
  }
  if (!setAside_.empty() && impl_->db) {
    // From the set-aside file, or from the file where it lies when it could not be moved.
    std::error_code ec;
    // Uses the parameter path, because path_ may by now be ":memory:". setAside_ is filled in even
    // when the rename failed, hence the check that it exists.
    std::string source = fs::exists(setAside_, ec) ? setAside_ : path;
    int copied = SalvageValues(source, impl_->db);
    Log::Warning("Preferences: " + std::to_string(copied) + " values recovered from the damaged store " +
                 source);
  }
}

// Impl has no destructor of its own, so the handles must be closed here.
PrefsStore::~PrefsStore() { impl_->Close(); }

// On false the connection may be left half open, so that the caller can read Error first; it must
// call Close before trying again.
bool PrefsStore::Open() {
  if (path_ != ":memory:") {
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
  }
  if (sqlite3_open_v2(path_.c_str(), &impl_->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
    return false;
  // Waits up to two seconds for a lock held by another connection instead of failing at once.
  sqlite3_busy_timeout(impl_->db, 2000);
  // WAL with NORMAL sync: a commit survives an application crash at any moment.
  if (!impl_->Exec("PRAGMA journal_mode=WAL") || !impl_->Exec("PRAGMA synchronous=NORMAL")) return false;
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(impl_->db, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK) return false;
  // A sound database yields a single row "ok"; otherwise the first row describes a problem.
  bool ok = sqlite3_step(check) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
  sqlite3_finalize(check);
  if (!ok) return false;
  // ANY in a STRICT table stores values without conversion, so the text "12" stays text and GetInt
  // can tell it from the number 12.
  if (!impl_->Exec("CREATE TABLE IF NOT EXISTS kv(k TEXT PRIMARY KEY NOT NULL, v ANY) STRICT")) return false;
  // Preparing compiles against the schema, so the table has to exist by now.
  return sqlite3_prepare_v2(impl_->db, "SELECT v FROM kv WHERE k=?1", -1, &impl_->get, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(impl_->db, "INSERT INTO kv(k,v) VALUES(?1,?2) ON CONFLICT(k) DO UPDATE SET v=excluded.v",
                            -1, &impl_->put, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(impl_->db, "DELETE FROM kv WHERE k=?1", -1, &impl_->del, nullptr) == SQLITE_OK;
}

// A missing key gives def silently; a value of another type, or one outside 32 bits, gives def
// with a warning.
int PrefsStore::GetInt(const std::string& key, int def) {
  auto* s = impl_->get;
  if (!s) return def;
  sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  int result = def;
  if (sqlite3_step(s) == SQLITE_ROW) {
    if (sqlite3_column_type(s, 0) == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(s, 0);
      if (v >= INT32_MIN && v <= INT32_MAX) result = static_cast<int>(v);
      else Log::Warning("Preferences: " + key + " is out of range; default used");
    } else {
      Log::Warning("Preferences: " + key + " is not an integer; default used");
    }
  }
  // Ends the read that a returned row leaves open, and frees the shared statement for the next
  // bind.
  sqlite3_reset(s);
  return result;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) {
  auto* s = impl_->get;
  if (!s) return def;
  sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  std::string result = def;
  if (sqlite3_step(s) == SQLITE_ROW) {
    // The byte count keeps any NUL inside the text. The copy has to be made before the reset,
    // which invalidates SQLite's pointer.
    if (sqlite3_column_type(s, 0) == SQLITE_TEXT)
      result.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), sqlite3_column_bytes(s, 0));
    else
      Log::Warning("Preferences: " + key + " is not a string; default used");
  }
  sqlite3_reset(s);
  return result;
}

// Inserts or overwrites, even where the key held text before. No transaction is open around it, so
// each call commits by itself.
void PrefsStore::SetInt(const std::string& key, int value) {
  auto* s = impl_->put;
  if (!s) return;
  sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(s, 2, value);
  if (sqlite3_step(s) != SQLITE_DONE) Log::Error("Preferences: writing " + key + " failed: " + impl_->Error());
  sqlite3_reset(s);
}

void PrefsStore::SetString(const std::string& key, const std::string& value) {
  auto* s = impl_->put;
  if (!s) return;
  sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 2, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(s) != SQLITE_DONE) Log::Error("Preferences: writing " + key + " failed: " + impl_->Error());
  sqlite3_reset(s);
}

// Looks only for the row, not its type, so this can be true for a key where GetInt still returns
// its default.
bool PrefsStore::HasKey(const std::string& key) {
  auto* s = impl_->get;
  if (!s) return false;
  sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  bool has = sqlite3_step(s) == SQLITE_ROW;
  sqlite3_reset(s);
  return has;
}

void PrefsStore::DeleteKey(const std::string& key) {
  auto* s = impl_->del;
  if (!s) return;
  sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(s);
  sqlite3_reset(s);
}

// Empties the table but keeps it, so the prepared statements stay usable.
void PrefsStore::DeleteAll() {
  if (impl_->db) impl_->Exec("DELETE FROM kv");
}

namespace Prefs {
// The engine is looked up on every call, so nothing here holds on to a particular store.
int GetInt(const std::string& key, int def) { return Engine::Current().prefs().GetInt(key, def); }
std::string GetString(const std::string& key, const std::string& def) {
  return Engine::Current().prefs().GetString(key, def);
}
void SetInt(const std::string& key, int value) { Engine::Current().prefs().SetInt(key, value); }
void SetString(const std::string& key, const std::string& value) { Engine::Current().prefs().SetString(key, value); }
bool HasKey(const std::string& key) { return Engine::Current().prefs().HasKey(key); }
void DeleteKey(const std::string& key) { Engine::Current().prefs().DeleteKey(key); }
}  // namespace Prefs

}  // namespace isle
