/*
 * Helps the SQLite stores deal with a file that fails to open or write. A result code can be
 * sorted into damage or a passing fault, and turned into a message that puts the most telling
 * cause first. A damaged file is moved aside together with its log, and a file can be addressed
 * for reading without locks. The functions share no state, and problems on disk come back as
 * return values.
 */
#include "store/StoreFiles.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>

namespace isle::storefiles {

namespace fs = std::filesystem;

bool IsDamage(int sqliteCode) {
  // Extended codes keep the primary one in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
  // 0xff is 11, SQLITE_CORRUPT.
  const int primary = sqliteCode & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string FolderProblem(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) return {};
  std::error_code ec;
  // The first part of the folder's path that exists must be a folder.
  for (fs::path p = folder; !p.empty(); p = p.parent_path()) {
    auto st = fs::status(p, ec);
    // A folder below a plain file cannot be looked up either, so the walk climbs on: for
    // /data/x/store.db with /data a file, /data/x fails and /data is reported.
    if (ec || st.type() == fs::file_type::not_found) {
      // The root is its own parent; without this the loop would never end.
      if (p == p.parent_path()) break;
      continue;
    }
    if (st.type() != fs::file_type::directory)
      return "the data folder " + p.string() + " is a file, not a folder";
    break;
  }
  return {};
}

std::string Cause(sqlite3* db, int sqliteCode, const std::string& path) {
  if (std::string folder = FolderProblem(path); !folder.empty()) return folder;
  const int primary = sqliteCode & 0xff;
  // The handle's message is more detailed, but it belongs to this failure only while the handle
  // still reports the same code.
  const std::string words =
      db && sqlite3_errcode(db) == sqliteCode ? sqlite3_errmsg(db) : sqlite3_errstr(sqliteCode);
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return "locked by another program: " + words;
  if (primary == SQLITE_FULL) return "disk full: " + words;
  // A folder that cannot be written (a read-only mount stops root too).
  const std::string folder = fs::path(path).parent_path().string();
  // errno is read only after access has failed, so an older value cannot mislead.
  if (!folder.empty() && access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES))
    return "read-only: the folder " + folder + " cannot be written";
  if (primary == SQLITE_READONLY) return "read-only: the file cannot be written";
  // The system's answer behind an input/output or open error says more than SQLite's.
  const int sys = db ? sqlite3_system_errno(db) : 0;
  if (sys == ENOSPC || sys == EDQUOT) return "disk full: " + words;
  if (sys == EROFS || sys == EACCES || sys == EPERM) return "read-only: " + words;
  if (sys == ENOTDIR) return "a part of the folder is a file: " + words;
  if (sys != 0) return words + " (system error " + std::to_string(sys) + ")";
  return words;
}

std::string SetAside(const std::string& path) {
  auto stamp =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::string aside = path + ".damaged-" + std::to_string(stamp);
  std::error_code ec;
  // A second file in the same second gets -2, the next -3.
  for (int n = 2; fs::exists(aside, ec); ++n)  // never over an earlier one
    aside = path + ".damaged-" + std::to_string(stamp) + "-" + std::to_string(n);
  fs::rename(path, aside, ec);
  if (ec) return {};
  // The write-ahead log may hold the latest commits: it goes with the file.
  if (fs::exists(path + "-wal", ec)) fs::rename(path + "-wal", aside + "-wal", ec);
  // The -shm file is only an index that SQLite rebuilds from the log; a leftover one must not meet
  // a new database at this path.
  fs::remove(path + "-shm", ec);
  return aside;
}

bool LogHoldsCommits(const std::string& path) {
  std::error_code ec;
  // A size that cannot be read comes back as the largest value, so it counts as holding commits.
  return fs::is_regular_file(path + "-wal", ec) && fs::file_size(path + "-wal", ec) > 0;
}

std::string ImmutableUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  std::error_code ec;
  // Unsigned bytes keep isalnum and the hex lookup in range for non-ASCII names. A '?' becomes
  // %3F, as it would otherwise begin the parameters.
  for (unsigned char c : fs::absolute(path, ec).string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

}  // namespace isle::storefiles
