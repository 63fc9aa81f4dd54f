// Defaults for the address, leak and undefined-behaviour checkers of the sanitize
// build, read by their runtimes at start (never called otherwise). They run before
// the C library is set up, so they only return constant texts.
//
// Leaks inside the system's graphics and message-bus libraries (D-Bus and the
// software GL driver, reached through SDL's video start-up) are theirs, not ours.
// D-Bus's are suppressed by name. The GL driver has no frame pointers and unloads
// itself before the leak check, so its leaks cannot be told apart by library, and
// the full unwinding that could tell them apart deadlocks in the driver; the window
// tests, the only ones that start it, therefore run without the leak check (the
// address and undefined-behaviour checks stay on), and so do the game programs they
// start, through the environment they inherit.
#include <cstdlib>
#include <string_view>

#ifndef ISLE_TEST_PROGRAM
#define ISLE_TEST_PROGRAM ""
#endif

namespace {
constexpr bool kStartsGlDriver = std::string_view(ISLE_TEST_PROGRAM) == "test_window";

// For the programs a test starts; an option given from outside wins.
const bool kChildOptionsSet = kStartsGlDriver && setenv("LSAN_OPTIONS", "detect_leaks=0", 0) == 0;
}  // namespace

extern "C" {

const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

const char* __lsan_default_options() { return kStartsGlDriver ? "detect_leaks=0" : ""; }

const char* __ubsan_default_options() { return "print_stacktrace=1"; }

}  // extern "C"
