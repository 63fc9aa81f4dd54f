#pragma once
// Checks for programmer errors: a call the code's own rules forbid (a frame run
// from inside a frame, the engine reached while none exists). A failed check logs
// the condition, the message and the place as an error line, then aborts, so the
// fault shows where it is made. Checks are compiled in debug and sanitize builds
// (ISLE_ASSERTS, see the top CMakeLists.txt) and are nothing in release builds:
// there the condition is not evaluated, so it must have no side effects.
//
// Bad data (a broken file, a missing template, a full disk) is not a programmer
// error: it keeps its log line and safe fallback and never reaches an assert.
#include <string_view>

namespace isle::detail {
[[noreturn]] void AssertFailed(std::string_view condition, std::string_view message, const char* file,
                               int line);
}  // namespace isle::detail

#if defined(ISLE_ASSERTS) && ISLE_ASSERTS
#define ISLE_ASSERTS_ON 1
#define ISLE_ASSERT(cond, msg)                                                   \
  do {                                                                           \
    if (!(cond)) ::isle::detail::AssertFailed(#cond, (msg), __FILE__, __LINE__); \
  } while (false)
#else
#define ISLE_ASSERTS_ON 0
// Not evaluated; sizeof keeps the names in the condition used (no warnings).
#define ISLE_ASSERT(cond, msg) \
  do {                         \
    (void)sizeof(!(cond));     \
    (void)sizeof(msg);         \
  } while (false)
#endif
