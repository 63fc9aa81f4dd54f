#pragma once
// How the desktop ad stand-in behaves: how long a load takes, how often it finds a
// video, and how a video's playback goes. Set from code, from the "--ads" option
// text ("delay=0.5,fill=1,close=0,error=0") or from a file with the same pairs
// (one or more per line, '#' starts a comment). Rates are chances from 0 to 1,
// drawn from the stand-in's own seeded random source, so a run repeats exactly.
#include <cstdint>
#include <string>

namespace isle {

struct AdSettings {
  float loadDelay = 0.5f;     // "delay": seconds from a load request to its answer
  float fillRate = 1.0f;      // "fill": chance that a load finds a video
  float expressRate = 0.0f;   // "express": chance that a found video comes as an express video
  bool cachedEvent = true;    // "cached": report "video cached" after "video loaded"
  float duration = 3.0f;      // "duration": seconds a video plays
  float closeRate = 0.0f;     // "close": chance that the viewer closes a video halfway
  float errorRate = 0.0f;     // "error": chance of a playback error halfway
  float verifyRate = 1.0f;    // "verify": chance that a watched rewarded video is verified
  float barClickRate = 0.0f;  // "bar": chance of a download-bar click a quarter in
  int autoClose = -1;         // "autoclose": 1 closes after the end, 0 waits for Close(),
                              // -1 (default) closes by itself only headless
  uint64_t seed = 1;          // "seed": the stand-in's random source

  // Applies the pairs of text over out. Unknown keys and bad values get a warning line
  // and are skipped (the rest still applies); false when anything was skipped.
  static bool Parse(const std::string& text, AdSettings& out);
  // Reads a settings file over out; false (error line, out unchanged) when it cannot
  // be read, false with warnings for bad entries.
  static bool LoadFile(const std::string& path, AdSettings& out);
  // The settings as option text, every key.
  std::string ToString() const;
};

}  // namespace isle
