#pragma once
// The navigation mesh cache: one file per scene holding the Detour mesh data of its
// last build, with the key it was built for (a hash of the walkable input, the build
// settings and the Recast/Detour build) and a checksum of the data. Written to a temp
// file and renamed into place, so a reader never sees half a file.
#include <cstdint>
#include <string>
#include <vector>

namespace isle::navcache {

enum class ReadResult { Missing, Stale, Damaged, Hit };

// 64-bit FNV-1a, fed piece by piece.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* data, size_t n);
  template <class T>
  void AddValue(const T& v) {
    Add(&v, sizeof v);
  }
};

// The cache file of a scene in folder dir.
std::string PathFor(const std::string& dir, const std::string& scene);

// Reads the file at path; on Hit, data and polys hold what was stored for key. On
// Damaged, why says what is wrong with the file.
ReadResult Read(const std::string& path, uint64_t key, std::vector<unsigned char>& data, int& polys,
                std::string& why);

// Writes the file atomically; false (with why) when the folder refuses it.
bool Write(const std::string& path, uint64_t key, const unsigned char* data, int size, int polys,
           std::string& why);

}  // namespace isle::navcache
