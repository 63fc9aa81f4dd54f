#pragma once
// Whole numbers given on the command line, read strictly: digits only (no sign, no
// fraction, no exponent) and within the option's range, with a message that says
// what was wrong and what is valid.
#include <charconv>
#include <cstdint>
#include <string>

namespace isle {

// True with value set when text is a whole number from lo to hi; otherwise false
// with error set to a line such as
//   --frames: "abc" is not a whole number; expected 0 to 2147483647
inline bool ParseWholeNumber(const std::string& option, const std::string& text, uint64_t lo, uint64_t hi,
                             uint64_t& value, std::string& error) {
  const std::string range = std::to_string(lo) + " to " + std::to_string(hi);
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  uint64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (!digits) {
    error = option + ": \"" + text + "\" is not a whole number; expected " + range;
    return false;
  }
  if (ec == std::errc::result_out_of_range || end != text.data() + text.size() || v < lo || v > hi) {
    error = option + ": " + text + " is out of range; expected " + range;
    return false;
  }
  value = v;
  return true;
}

}  // namespace isle
