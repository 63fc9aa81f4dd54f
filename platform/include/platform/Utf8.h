#pragma once
// Text from outside the game (the saved name, files) may hold bytes that are not
// UTF-8. Where such text is written out (log lines, JSON lines) it is made valid
// first, so a stray byte never aborts a write.
#include <string>
#include <string_view>

namespace isle {

// True when text is well-formed UTF-8 (no overlong forms, surrogates or code points
// past U+10FFFF).
bool IsValidUtf8(std::string_view text);
// text with every byte that is not part of a well-formed character replaced by
// U+FFFD; valid text comes back unchanged.
std::string ValidUtf8(std::string_view text);

}  // namespace isle
