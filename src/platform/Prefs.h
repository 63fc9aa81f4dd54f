#pragma once
// The preferences store: integers and strings under string keys, in a SQLite
// database. Every write is committed before it returns. A damaged file is set aside
// (renamed, with its write-ahead log) with an error line and a fresh store begins,
// holding every value that could still be read from the damaged file.
#include <memory>
#include <optional>
#include <string>

namespace isle {

class PrefsStore {
 public:
  // path ":memory:" gives a private in-memory database (tests).
  explicit PrefsStore(const std::string& path);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // The default when the key is absent, or holds a value of the other type (warning).
  int GetInt(const std::string& key, int def = 0);
  std::string GetString(const std::string& key, const std::string& def = "");
  void SetInt(const std::string& key, int value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key);
  void DeleteKey(const std::string& key);
  void DeleteAll();
  const std::string& path() const { return path_; }
  // Set aside when the file was damaged at open (empty otherwise).
  const std::string& setAsidePath() const { return setAside_; }

 private:
  struct Impl;
  bool Open();
  std::string path_;
  std::string setAside_;
  std::unique_ptr<Impl> impl_;
};

// The current engine's store, for game code.
namespace Prefs {
int GetInt(const std::string& key, int def = 0);
std::string GetString(const std::string& key, const std::string& def = "");
void SetInt(const std::string& key, int value);
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
}  // namespace Prefs

}  // namespace isle
