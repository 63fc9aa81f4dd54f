// Fuzz target: replay files. The input is taken as a replay's unpacked data (header,
// frames, trailer) and wrapped in a valid prefix and zlib stream, so the fuzzer works on
// the frame reader rather than on the checksum; the raw input is read as a whole file
// too. Reading must never crash, and a file that reads must come back the same when
// written and read again.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Log.h"
#include "platform/Replay.h"

using namespace isle;

namespace {
constexpr uint32_t kSim = 1;

void Check(bool ok) {
  if (!ok) std::abort();
}

void Put(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::string Wrap(const std::string& data) {
  uLongf packedSize = compressBound(static_cast<uLong>(data.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), 1);
  packed.resize(packedSize);
  std::string file = "ISLERPLY";
  Put(file, kReplayFormatVersion, 4);
  Put(file, kSim, 4);
  Put(file, data.size(), 8);
  Put(file, packed.size(), 8);
  Put(file, crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())), 4);
  return file + packed;
}

void RoundTrip(const std::string& bytes) {
  ReplayFile f;
  std::string why;
  if (!ReplayFile::Decode(bytes, kSim, f, why)) {
    Check(!why.empty());
    return;
  }
  ReplayFile again;
  Check(ReplayFile::Decode(f.Encode(), kSim, again, why));
  Check(again.frames.size() == f.frames.size());
  for (size_t i = 0; i < f.frames.size(); ++i) Check(again.frames[i] == f.frames[i]);
  Check(again.header == f.header && again.trailer == f.trailer);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetConsole(std::getenv("ISLE_FUZZ_LOG") != nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  RoundTrip(Wrap(input));
  RoundTrip(input);
  return 0;
}
