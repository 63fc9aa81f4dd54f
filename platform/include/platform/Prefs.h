#pragma once
// The preferences store: integers and strings under string keys, in a SQLite
// database. Every write is committed before it returns, unless a transaction is open
// (then the outermost one commits everything it saw at its end).
//
// A file that SQLite reports as not a database or corrupt is set aside (renamed, with
// its write-ahead log) with an error line, and a fresh store begins holding every value
// that could still be read from it. Any other failure (disk full, read-only folder, a
// lock held by another program, a data folder that is a file) leaves the file as it is:
// an error line names the file and the cause, the game plays on with the values that
// could be read, changes are kept in memory and written on the next write that works.
// Only keys this process changed are written, and never one whose value could not be
// read (so a value stored by another run is never overwritten by a default).
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace isle {

class PrefsStore {
 public:
  // path ":memory:" gives a private in-memory database (tests).
  explicit PrefsStore(const std::string& path);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // An integer stored as one, as decimal text ("12") or as a whole real (12.0) reads
  // as that number, brought into [lo, hi] with a warning naming the key when it lies
  // outside. Anything else (7.9, a blob, text that is not a number) reads as def with
  // a warning; the stored value stays until the key is written.
  int GetInt(const std::string& key, int def = 0, int lo = INT_MIN, int hi = INT_MAX);
  // The default when the key is absent or does not hold text (warning).
  std::string GetString(const std::string& key, const std::string& def = "");
  void SetInt(const std::string& key, int value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes between Begin and the matching End are committed together, in one
  // transaction, by the outermost End.
  // Every stored value exactly as stored (type 1 integer, 2 real, 3 text, 4 blob),
  // and such values written back: an exact copy of a store (replays).
  struct RawValue {
    std::string key;
    int type = 0;
    int64_t i = 0;
    double r = 0;
    std::string bytes;  // text or blob
  };
  std::vector<RawValue> ExportRaw();
  void ImportRaw(const std::vector<RawValue>& values);

  void BeginTransaction();
  void EndTransaction();

  const std::string& path() const;
  // Set aside when the file was damaged at open (empty otherwise).
  const std::string& setAsidePath() const;
  // True while changes wait in memory because the file could not be written.
  bool HasUnsavedChanges() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The current engine's store, for game code.
namespace Prefs {
int GetInt(const std::string& key, int def = 0, int lo = INT_MIN, int hi = INT_MAX);
std::string GetString(const std::string& key, const std::string& def = "");
void SetInt(const std::string& key, int value);
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);

// Everything written while one exists is committed at once when the outermost one
// ends: a kill at any moment leaves all of it saved or none of it.
class Transaction {
 public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  PrefsStore* store_;
};
}  // namespace Prefs

}  // namespace isle
