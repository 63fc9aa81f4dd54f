/*
 * Reads ad settings from text or a file and writes them back as text. Parse splits the text into
 * pairs and ApplyPair sends each value to a parser that checks its range, while LoadFile strips
 * comments and passes the rest to Parse. Pairs are applied one by one to the caller's settings, so
 * keys that are absent or refused keep the values they had.
 */
#include "platform/ads/AdSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace isle {

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The Parse helpers write to out only on success, which is how a refused value leaves the setting
// as it was.
bool ParseFloat(const std::string& v, float& out) {
  if (v.empty()) return false;
  char* end = nullptr;
  float f = std::strtof(v.c_str(), &end);
  // The whole text must be consumed, so "0.5x" is refused. The isfinite test is needed because
  // strtof also accepts "inf" and "nan", and a nan would pass the range checks of the callers.
  if (end != v.c_str() + v.size() || !std::isfinite(f)) return false;
  out = f;
  return true;
}

bool ParseRate(const std::string& v, float& out) {
  float f = 0;
  if (!ParseFloat(v, f) || f < 0 || f > 1) return false;
  out = f;
  return true;
}

bool ParseSeconds(const std::string& v, float& out, float maxSeconds) {
  float f = 0;
  if (!ParseFloat(v, f) || f < 0 || f > maxSeconds) return false;
  out = f;
  return true;
}

bool ParseInt(const std::string& v, long long lo, long long hi, long long& out) {
  if (v.empty()) return false;
  char* end = nullptr;
  long long n = std::strtoll(v.c_str(), &end, 10);
  if (end != v.c_str() + v.size() || n < lo || n > hi) return false;
  out = n;
  return true;
}

// One "key=value" pair; false when the key is unknown or the value out of range.
bool ApplyPair(const std::string& key, const std::string& value, AdSettings& s) {
  // Receives the integer before it is narrowed to the type of the field.
  long long n = 0;
  if (key == "delay") return ParseSeconds(value, s.loadDelay, 600);
  if (key == "fill") return ParseRate(value, s.fillRate);
  if (key == "express") return ParseRate(value, s.expressRate);
  if (key == "cached") {
    if (!ParseInt(value, 0, 1, n)) return false;
    s.cachedEvent = n == 1;
    return true;
  }
  if (key == "duration") return ParseSeconds(value, s.duration, 600);
  if (key == "close") return ParseRate(value, s.closeRate);
  if (key == "error") return ParseRate(value, s.errorRate);
  if (key == "verify") return ParseRate(value, s.verifyRate);
  if (key == "bar") return ParseRate(value, s.barClickRate);
  if (key == "autoclose") {
    if (!ParseInt(value, -1, 1, n)) return false;
    s.autoClose = static_cast<int>(n);
    return true;
  }
  if (key == "seed") {
    if (!ParseInt(value, 0, INT64_MAX, n)) return false;
    s.seed = static_cast<uint64_t>(n);
    return true;
  }
  return false;
}

std::string Num(float f) {
  std::ostringstream o;
  o << f;
  return o.str();
}

}  // namespace

// Returns false if at least one pair was refused, yet the others still apply: "fill=2,seed=7" sets
// the seed, leaves fillRate alone and returns false. When a key comes twice, the later valid value
// wins.
bool AdSettings::Parse(const std::string& text, AdSettings& out) {
  bool ok = true;
  std::string normalized = text;
  // Newlines and semicolons become commas so that one getline loop splits all three forms.
  std::replace(normalized.begin(), normalized.end(), '\n', ',');
  std::replace(normalized.begin(), normalized.end(), ';', ',');
  std::stringstream in(normalized);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = Trim(item);
    // Blank items come from empty lines or a trailing separator and are no error.
    if (item.empty()) continue;
    size_t eq = item.find('=');
    std::string key = eq == std::string::npos ? item : Trim(item.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : Trim(item.substr(eq + 1));
    if (eq == std::string::npos || !ApplyPair(key, value, out)) {
      Log::Warning("Ad settings: ignored '" + item +
                   "' (keys: delay, fill, express, cached, duration, "
                   "close, error, verify, bar, autoclose, seed; rates 0..1)");
      ok = false;
    }
  }
  return ok;
}

bool AdSettings::LoadFile(const std::string& path, AdSettings& out) {
  std::ifstream f(path);
  if (!f) {
    Log::Error("Ad settings file " + path + " cannot be read; settings unchanged");
    return false;
  }
  std::string text, line;
  while (std::getline(f, line)) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    // getline drops the line end, which Parse needs as a separator: without it the lines "fill=1"
    // and "seed=7" would join into "fill=1seed=7".
    text += line + "\n";
  }
  return Parse(text, out);
}

// Uses the keys that ApplyPair knows, in the form that Parse reads. Num prints through a stream,
// so 0.5 comes out as "0.5" and not "0.500000".
std::string AdSettings::ToString() const {
  return "delay=" + Num(loadDelay) + ",fill=" + Num(fillRate) + ",express=" + Num(expressRate) +
         ",cached=" + (cachedEvent ? "1" : "0") + ",duration=" + Num(duration) + ",close=" + Num(closeRate) +
         ",error=" + Num(errorRate) + ",verify=" + Num(verifyRate) + ",bar=" + Num(barClickRate) +
         ",autoclose=" + std::to_string(autoClose) + ",seed=" + std::to_string(seed);
}

}  // namespace isle
