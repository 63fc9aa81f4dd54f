#pragma once
// What the two SQLite stores of the data folder (preferences, analytics) share when a
// file fails: telling damage from a passing fault, putting a damaged file aside, and
// naming the cause in a player's words.
#include <string>

struct sqlite3;

namespace isle::storefiles {

// True for the two answers that mean the file itself is broken (not a database, or
// corrupt). Every other failure (full disk, read-only folder, lock, missing folder)
// leaves the file as it is.
bool IsDamage(int sqliteCode);

// The cause of a failed open or write: "disk full", "read-only", "locked by another
// program", "the data folder ... is a file", ... followed by SQLite's own words.
std::string Cause(sqlite3* db, int sqliteCode, const std::string& path);

// When the folder of path exists but is not a folder, the cause; empty otherwise.
std::string FolderProblem(const std::string& path);

// Renames path (and its write-ahead log) to path.damaged-<seconds>[-n], never over an
// earlier one; the new name, or empty when the file could not be moved.
std::string SetAside(const std::string& path);

// True when a write-ahead log beside path may hold commits the file itself lacks.
bool LogHoldsCommits(const std::string& path);

// The "file:" address that opens path as it lies on disk, without the locks and the
// index a read-only folder cannot hold. Only the whole truth when no log holds commits.
std::string ImmutableUri(const std::string& path);

}  // namespace isle::storefiles
