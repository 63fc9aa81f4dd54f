/*
 * Keeps built navigation mesh data in a binary file, a fixed header followed by the raw bytes.
 * Write fills the header and renames a finished temporary file into place; Read tests the header
 * first, then the data's length and checksum. The header is stored as it lies in memory, so a
 * reader needs the same layout and byte order.
 */
#include "navigation/NavMeshCache.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace isle::navcache {

namespace {

constexpr char kMagic[8] = {'I', 'S', 'L', 'E', 'N', 'A', 'V', '1'};
// Stored data larger than this is taken for damage, not read.
constexpr uint32_t kMaxData = 256u << 20;

// The fields fill 8 + 8 + 4 + 4 + 8 = 32 bytes without padding. Changing them calls for a new
// kMagic, or old files would be read with the wrong layout.
struct Header {
  char magic[8];
  uint64_t key;
  uint32_t polys;
  uint32_t size;
  uint64_t checksum;
};

uint64_t Checksum(const unsigned char* data, size_t n) {
  Hasher h;
  h.Add(data, n);
  return h.h;
}

}  // namespace

void Hasher::Add(const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    // Bytes are hashed one at a time, so how the input is split does not matter: adding "ab"
    // equals adding "a", then "b".
    h ^= p[i];
    h *= 1099511628211ull;
  }
}

std::string PathFor(const std::string& dir, const std::string& scene) {
  std::string name = scene.empty() ? std::string("scene") : scene;
  // "Level 1/a" becomes "Level_1_a". Names such as "a b" and "a_b" share one file; the key then
  // decides whether its data fits.
  for (char& c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) c = '_';
  return (std::filesystem::path(dir) / ("navmesh-" + name + ".cache")).string();
}

ReadResult Read(const std::string& path, uint64_t key, std::vector<unsigned char>& data, int& polys,
                std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return ReadResult::Missing;
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) {
    why = "shorter than its header";
    return ReadResult::Damaged;
  }
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
    why = "not a navigation mesh cache file";
    return ReadResult::Damaged;
  }
  if (h.key != key) return ReadResult::Stale;
  // Tested before the resize, so a damaged size cannot demand a huge allocation.
  if (h.size == 0 || h.size > kMaxData || h.polys == 0) {
    why = "bad data size " + std::to_string(h.size);
    return ReadResult::Damaged;
  }
  data.resize(h.size);
  if (!in.read(reinterpret_cast<char*>(data.data()), h.size)) {
    why = "truncated (" + std::to_string(in.gcount()) + " of " + std::to_string(h.size) + " data bytes)";
    return ReadResult::Damaged;
  }
  if (in.peek() != std::char_traits<char>::eof()) {
    why = "longer than its data";
    return ReadResult::Damaged;
  }
  if (Checksum(data.data(), data.size()) != h.checksum) {
    why = "checksum mismatch";
    return ReadResult::Damaged;
  }
  // Set only on a Hit, whereas data may already hold bytes of a file found damaged.
  polys = static_cast<int>(h.polys);
  return ReadResult::Hit;
}

bool Write(const std::string& path, uint64_t key, const unsigned char* data, int size, int polys,
           std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // An error here is not tested: without the folder, opening the temporary file fails below.
  fs::create_directories(fs::path(path).parent_path(), ec);
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.key = key;
  h.polys = static_cast<uint32_t>(polys);
  h.size = static_cast<uint32_t>(size);
  h.checksum = Checksum(data, static_cast<size_t>(size));
  // A name of its own per process, so two programs writing at once never mix bytes.
  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(data), size);
    // Pushes buffered bytes out now, so a full disk shows in the test that follows.
    out.flush();
    if (!out) {
      why = "cannot write " + tmp;
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    // The message is built before the removal, which overwrites ec.
    why = "cannot rename " + tmp + " to " + path + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace isle::navcache
