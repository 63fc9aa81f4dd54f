/*
 * Turns a recording into a compressed, checksummed byte string and back. Encode writes a JSON
 * header, the frames as differences from the one before, a zero tag and a JSON trailer, then
 * deflates it all behind a fixed prefix. Decode checks the prefix and checksum before unpacking,
 * then rebuilds each frame from the last. Changed decides both what is written and when frames are
 * equal, and WriteFrame and ReadFrame must keep the same field order. Save and Load add the file
 * handling.
 */
#include <zlib.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/Replay.h"

namespace isle {

namespace {

// The fixed prefix: magic, format version, simulation version, unpacked size, packed
// size, CRC-32 of the packed data (little-endian). The checksum covers the packed bytes,
// not what they unpack to: a flipped bit in a deflate block's padding unpacks unchanged.
constexpr char kMagic[8] = {'I', 'S', 'L', 'E', 'R', 'P', 'L', 'Y'};
// 36 bytes. Decode looks for the packed data at this offset, so it must match what Encode puts in
// front.
constexpr size_t kPrefixSize = 8 + 4 + 4 + 8 + 8 + 4;
// Limits a damaged file cannot get past: about 18 hours at 60 frames a second, and
// the unpacked size that many frames could take.
constexpr uint64_t kMaxFrames = 4'000'000;
constexpr uint64_t kMaxUnpacked = 256ull << 20;

// Which fields of a frame differ from the frame before.
enum FieldBit : uint32_t {
  // These bits are stored in the file, so changing a value changes the format. A new field needs
  // the next free bit and kLastField moved to it, as Decode refuses masks above that.
  kDt = 1,
  kDown = 2,
  kPointerX = 4,
  kPointerY = 8,
  kSteer = 16,
  kScreen = 32,
  kPaused = 64,
  kEvents = 128,
  kUiPointer = 256,
  kUiPad = 512,  // gamepad steps and presses over the screens' buttons
  kLastField = kUiPad,
};

// Small signed counts as small unsigned numbers (0, -1, 1, -2 ... -> 0, 1, 2, 3 ...).
uint64_t ZigZag(int v) {
  // Adding 1 before negating keeps the lowest int from overflowing. For -3 this is 2 * 2 + 1 = 5.
  return v >= 0 ? 2 * static_cast<uint64_t>(v) : 2 * static_cast<uint64_t>(-(v + 1)) + 1;
}
int UnZigZag(uint64_t v) {
  // The mask keeps 30 bits, so counts from -2^30 to 2^30 - 1 come back unchanged. For 5, m is 2
  // and the result is -3.
  const uint64_t m = (v >> 1) & 0x3fffffff;  // a damaged count stays within an int
  return (v & 1) ? -static_cast<int>(m) - 1 : static_cast<int>(m);
}

uint32_t Changed(const ReplayFrame& a, const ReplayFrame& b) {
  // A field left out here would not be written when it changes, and operator== would ignore it.
  // Screen sizes and pad counts share one bit per pair, so a change in either half writes both.
  uint32_t m = 0;
  if (!SameBits(a.dt, b.dt)) m |= kDt;
  if (a.input.pointerDown != b.input.pointerDown) m |= kDown;
  if (!SameBits(a.input.pointer.x, b.input.pointer.x)) m |= kPointerX;
  if (!SameBits(a.input.pointer.y, b.input.pointer.y)) m |= kPointerY;
  if (!SameBits(a.input.steerAxis, b.input.steerAxis)) m |= kSteer;
  if (!SameBits(a.screen.x, b.screen.x) || !SameBits(a.screen.y, b.screen.y)) m |= kScreen;
  if (a.paused != b.paused) m |= kPaused;
  if (a.events != b.events) m |= kEvents;
  if (a.input.uiHasPointer != b.input.uiHasPointer) m |= kUiPointer;
  if (a.input.uiStep != b.input.uiStep || a.input.uiPress != b.input.uiPress) m |= kUiPad;
  return m;
}

// ---------------------------------------------------------------- writing

struct Writer {
  std::string out;
  void U8(uint8_t v) { out.push_back(static_cast<char>(v)); }
  void U32(uint32_t v) {
    // Low byte first on any machine: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Var(uint64_t v) {
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02. Small numbers take one byte and the largest take ten.
    while (v >= 0x80) {
      U8(static_cast<uint8_t>(v | 0x80));
      v >>= 7;
    }
    U8(static_cast<uint8_t>(v));
  }
  // The bits are copied as they are, so a replayed float is exactly the recorded one.
  void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
  void Bytes(const std::string& s) {
    Var(s.size());
    out += s;
  }
};

void WriteFrame(Writer& w, uint32_t mask, const ReplayFrame& f) {
  // The low bit marks a changed frame, as against a run of repeats: a mask of 12, both pointer
  // axes, gives tag 25. The fields follow in rising bit order.
  w.Var((static_cast<uint64_t>(mask) << 1) | 1);
  if (mask & kDt) w.F32(f.dt);
  if (mask & kDown) w.U8(f.input.pointerDown ? 1 : 0);
  if (mask & kPointerX) w.F32(f.input.pointer.x);
  if (mask & kPointerY) w.F32(f.input.pointer.y);
  if (mask & kSteer) w.F32(f.input.steerAxis);
  if (mask & kScreen) w.F32(f.screen.x), w.F32(f.screen.y);
  if (mask & kPaused) w.U8(f.paused ? 1 : 0);
  if (mask & kEvents) {
    // The whole list is written, not its difference. A frame without events after one with some
    // therefore writes a count of 0, which clears the list on reading.
    w.Var(f.events.size());
    for (const ReplayEvent& e : f.events) {
      w.U8(static_cast<uint8_t>(e.kind));
      w.Bytes(e.text);
    }
  }
  if (mask & kUiPointer) w.U8(f.input.uiHasPointer ? 1 : 0);
  if (mask & kUiPad) w.Var(ZigZag(f.input.uiStep)), w.Var(ZigZag(f.input.uiPress));
}

// ---------------------------------------------------------------- reading

struct Reader {
  // The bytes are held by reference, so they must outlive the reader, and start must not lie past
  // their end.
  Reader(const std::string& bytes, size_t start = 0) : in(bytes), pos(start) {}
  const std::string& in;
  size_t pos = 0;
  std::string error;  // the first fault
  bool Fail(const std::string& why) {
    // The first fault is kept because later ones may just follow from it. Returning false lets
    // callers fail in one statement.
    if (error.empty()) error = why;
    return false;
  }
  bool Need(size_t n) {
    // pos does not pass the size, so the subtraction cannot wrap, whereas pos + n could for a
    // damaged length.
    if (in.size() - pos >= n) return true;
    return Fail("the data ends early (at byte " + std::to_string(pos) + ")");
  }
  // Past the end this gives 0 without moving on, so a caller must look at error before trusting a
  // value.
  uint8_t U8() { return Need(1) ? static_cast<uint8_t>(in[pos++]) : 0; }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(in[pos++])) << (8 * i);
    return v;
  }
  uint64_t U64() {
    if (!Need(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(in[pos++])) << (8 * i);
    return v;
  }
  uint64_t Var() {
    uint64_t v = 0;
    // Ten bytes at most, shifts 0 to 63; if the tenth still announces another, the number is a
    // fault.
    for (int shift = 0; shift < 64; shift += 7) {
      if (!Need(1)) return 0;
      const uint8_t b = static_cast<uint8_t>(in[pos++]);
      v |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
    Fail("a number that does not end (at byte " + std::to_string(pos) + ")");
    return 0;
  }
  float F32() { return std::bit_cast<float>(U32()); }
  bool Flag() {
    const uint8_t v = U8();
    if (v > 1)
      Fail("a yes/no field holds " + std::to_string(v) + " (at byte " + std::to_string(pos - 1) + ")");
    return v == 1;
  }
  std::string Bytes() {
    const uint64_t n = Var();
    // The error is tested first, since a failed Var gives 0 and would pass for an empty text.
    if (!error.empty() || !Need(n)) return {};
    std::string s = in.substr(pos, n);
    pos += n;
    return s;
  }
};

bool ReadFrame(Reader& r, uint32_t mask, ReplayFrame& f) {
  // f comes in as the previous frame, and fields outside the mask keep its values. After a failure
  // it may be half updated.
  if (mask & kDt) f.dt = r.F32();
  if (mask & kDown) f.input.pointerDown = r.Flag();
  if (mask & kPointerX) f.input.pointer.x = r.F32();
  if (mask & kPointerY) f.input.pointer.y = r.F32();
  if (mask & kSteer) f.input.steerAxis = r.F32();
  if (mask & kScreen) f.screen.x = r.F32(), f.screen.y = r.F32();
  if (mask & kPaused) f.paused = r.Flag();
  if (mask & kEvents) {
    const uint64_t n = r.Var();
    // Refuses a damaged count before reading any event.
    if (n > 1000) return r.Fail("a frame with " + std::to_string(n) + " events");
    f.events.clear();
    for (uint64_t i = 0; i < n && r.error.empty(); ++i) {
      ReplayEvent e;
      const uint8_t kind = r.U8();
      // Checked before the cast, so playback meets known kinds only. A kind numbered above
      // BackToStart needs this bound moved.
      if (kind < 1 || kind > static_cast<uint8_t>(ReplayEventKind::BackToStart))
        return r.Fail("an event of unknown kind " + std::to_string(kind));
      e.kind = static_cast<ReplayEventKind>(kind);
      e.text = r.Bytes();
      f.events.push_back(std::move(e));
    }
  }
  if (mask & kUiPointer) f.input.uiHasPointer = r.Flag();
  if (mask & kUiPad) f.input.uiStep = UnZigZag(r.Var()), f.input.uiPress = UnZigZag(r.Var());
  // One test is enough for all the reads above, because the reader remembers its first fault.
  return r.error.empty();
}

bool ReadJson(Reader& r, const char* what, nlohmann::json& out) {
  const uint32_t n = r.U32();
  if (!r.error.empty() || !r.Need(n)) return false;
  // With exceptions turned off, a text that does not parse gives a discarded value, which is
  // tested below.
  out = nlohmann::json::parse(r.in.begin() + static_cast<std::ptrdiff_t>(r.pos),
                              r.in.begin() + static_cast<std::ptrdiff_t>(r.pos + n), nullptr, false);
  r.pos += n;
  if (out.is_discarded() || !out.is_object())
    return r.Fail(std::string("its ") + what + " is not a JSON object");
  return true;
}

void WriteJson(Writer& w, const nlohmann::json& j) {
  // Without the replace handler, dump would throw on text that is not UTF-8. Such bytes become
  // replacement characters, so they do not survive the trip.
  const std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  w.U32(static_cast<uint32_t>(text.size()));
  w.out += text;
}

}  // namespace

bool ReplayFrame::operator==(const ReplayFrame& o) const { return Changed(*this, o) == 0; }

std::string ReplayFile::Encode() const {
  Writer data;
  WriteJson(data, header);
  // Starts as the empty frame, as cur does in Decode; the two must match or the first differences
  // would be applied to the wrong base.
  ReplayFrame prev;
  size_t i = 0;
  while (i < frames.size()) {
    const uint32_t mask = Changed(prev, frames[i]);
    if (mask == 0) {
      // At least one frame matches here, so the tag is 2 or more and cannot be taken for the end
      // mark: five repeats give 10. prev stays as it is, being equal to all of them.
      size_t run = 0;
      while (i < frames.size() && Changed(prev, frames[i]) == 0) ++run, ++i;
      data.Var(static_cast<uint64_t>(run) << 1);
      continue;
    }
    WriteFrame(data, mask, frames[i]);
    prev = frames[i];
    ++i;
  }
  data.Var(0);  // the end of the frames
  WriteJson(data, trailer);

  // compressBound gives room for the worst case; compress2 then sets packedSize to the bytes
  // really used, and the string is cut to that.
  uLongf packedSize = compressBound(static_cast<uLong>(data.out.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(data.out.data()), static_cast<uLong>(data.out.size()),
            Z_BEST_COMPRESSION);
  packed.resize(packedSize);

  Writer file;
  file.out.append(kMagic, sizeof kMagic);
  file.U32(formatVersion);
  file.U32(simulationVersion);
  file.U64(data.out.size());
  file.U64(packed.size());
  file.U32(static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(packed.data()), static_cast<uInt>(packed.size()))));
  file.out += packed;
  return file.out;
}

bool ReplayFile::Decode(const std::string& bytes, uint32_t simulationVersion, ReplayFile& out,
                        std::string& why) {
  // The checks go from the outside in, and each failure sets why. out is assigned at the very end,
  // so a failed call leaves it as it was.
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    why = "not a replay file (it does not begin with \"ISLERPLY\")";
    return false;
  }
  if (bytes.size() < kPrefixSize) {
    why = "truncated: the file ends inside its " + std::to_string(kPrefixSize) + "-byte header (" +
          std::to_string(bytes.size()) + " bytes)";
    return false;
  }
  Reader prefix(bytes, sizeof kMagic);
  const uint32_t format = prefix.U32();
  const uint32_t simulation = prefix.U32();
  const uint64_t unpacked = prefix.U64();
  const uint64_t packed = prefix.U64();
  const uint32_t crc = prefix.U32();
  if (format != kReplayFormatVersion) {
    why = "replay format version " + std::to_string(format) + "; this build reads version " +
          std::to_string(kReplayFormatVersion);
    return false;
  }
  if (simulation != simulationVersion) {
    why = "recorded with simulation version " + std::to_string(simulation) + "; this build plays version " +
          std::to_string(simulationVersion) + ", whose races go otherwise (use the build that recorded it)";
    return false;
  }
  const uint64_t present = bytes.size() - kPrefixSize;
  // After this test and the next, packed is exactly the number of bytes present, so the checksum
  // and the unpacking stay inside the string.
  if (present < packed) {
    why = "truncated: " + std::to_string(present) + " of its " + std::to_string(packed) +
          " bytes of data are there";
    return false;
  }
  if (present > packed) {
    why = "damaged: " + std::to_string(present - packed) + " bytes follow the end of its data";
    return false;
  }
  // The checksum does not cover the prefix, so this size may be damaged even if the data is sound.
  // It is limited before a buffer of that size is allocated.
  if (unpacked > kMaxUnpacked) {
    why = "damaged: it claims " + std::to_string(unpacked) + " bytes of unpacked data";
    return false;
  }
  if (static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + kPrefixSize),
                                  static_cast<uInt>(packed))) != crc) {
    why = "damaged: its data does not match its checksum";
    return false;
  }
  std::string data(static_cast<size_t>(unpacked), '\0');
  // Goes in as the room available and comes back as the bytes produced, so data that unpacks too
  // short is caught by comparing it.
  uLongf got = static_cast<uLongf>(unpacked);
  const int rc =
      uncompress(reinterpret_cast<Bytef*>(data.data()), &got,
                 reinterpret_cast<const Bytef*>(bytes.data() + kPrefixSize), static_cast<uLong>(packed));
  if (rc != Z_OK || got != unpacked) {
    why = std::string("damaged: its compressed data does not unpack (") +
          (rc == Z_OK           ? "wrong size"
           : rc == Z_DATA_ERROR ? "corrupt data"
           : rc == Z_BUF_ERROR  ? "wrong size"
                                : "zlib error") +
          ")";
    return false;
  }

  ReplayFile f;
  f.formatVersion = format;
  f.simulationVersion = simulation;
  Reader r(data);
  // Expects the reader to hold a fault already, hence the Fail calls before it below.
  auto damaged = [&why, &r] {
    why = "damaged: " + r.error;
    return false;
  };
  if (!ReadJson(r, "header", f.header)) return damaged();
  ReplayFrame cur;  // a repeat at the start repeats the empty frame
  for (;;) {
    const uint64_t tag = r.Var();
    // Must come before the test for 0, because a failed Var also returns 0 and cut-off data would
    // look like a proper end.
    if (!r.error.empty()) return damaged();
    if (tag == 0) break;
    // Odd tags carry a field mask, even ones a repeat count: 25 is a frame with mask 12, and 10
    // repeats the last frame five times.
    if (tag & 1) {
      const uint64_t mask = tag >> 1;
      // Refuses masks of 1024 and up: the size of an unknown field is not known, so the rest could
      // not be read.
      if (mask >= (kLastField << 1)) {
        r.Fail("a frame with unknown fields");
        return damaged();
      }
      if (!ReadFrame(r, static_cast<uint32_t>(mask), cur)) return damaged();
      if (f.frames.size() >= kMaxFrames) {
        r.Fail("more than " + std::to_string(kMaxFrames) + " frames");
        return damaged();
      }
      f.frames.push_back(cur);
    } else {
      const uint64_t run = tag >> 1;
      // A few bytes can ask for an enormous run, so it is checked before the insert allocates. The
      // list is within the limit here, so the subtraction cannot wrap.
      if (run > kMaxFrames - f.frames.size()) {
        r.Fail("more than " + std::to_string(kMaxFrames) + " frames");
        return damaged();
      }
      f.frames.insert(f.frames.end(), static_cast<size_t>(run), cur);
    }
  }
  if (!ReadJson(r, "trailer", f.trailer)) return damaged();
  // Leftover bytes mean the frames or the trailer were misread, so they count as damage.
  if (r.pos != data.size()) {
    r.Fail(std::to_string(data.size() - r.pos) + " bytes after the trailer");
    return damaged();
  }
  out = std::move(f);
  return true;
}

bool ReplayFile::Save(const std::string& path, std::string& why) const {
  namespace fs = std::filesystem;
  const std::string bytes = Encode();
  std::error_code ec;
  const fs::path target(path);
  // The error code is not looked at here: if the folder could not be made, opening the file below
  // fails and reports it.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // The data goes to a side file that is renamed once complete, so a failed write does not leave
  // half a replay under the real name or spoil an older one.
  const std::string temp = path + ".part";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) {
      why = "cannot write " + temp;
      return false;
    }
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last buffered bytes, so a full disk may show only now; that is why the
    // stream is tested again.
    f.close();
    if (!f) {
      why = "cannot write " + temp + " (disk full?)";
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    // The message is built before the clean-up, which reuses ec and would overwrite the reason.
    why = "cannot rename " + temp + " to " + path + ": " + ec.message();
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool ReplayFile::Load(const std::string& path, uint32_t simulationVersion, ReplayFile& out,
                      std::string& why) {
  std::error_code ec;
  // Some systems let a folder be opened as a stream and fail on reading, so it is told apart
  // first.
  if (std::filesystem::is_directory(path, ec)) {
    why = "is a folder, not a replay file";
    return false;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    why = "cannot be read (missing, or no permission)";
    return false;
  }
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) {
    why = "cannot be read";
    return false;
  }
  return Decode(bytes, simulationVersion, out, why);
}

}  // namespace isle
