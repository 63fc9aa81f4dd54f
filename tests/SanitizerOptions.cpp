// Defaults for the address, leak and undefined-behaviour checkers of the sanitize
// build, read by their runtimes at start (never called otherwise).
//
// Leaks inside the system's graphics and message-bus libraries (D-Bus and the
// software GL driver, reached through SDL's video start-up) are theirs, not ours.
// D-Bus's are suppressed by name. The GL driver has no frame pointers and unloads
// itself before the leak check, so its leaks cannot be told apart by library, and
// the full unwinding that could tell them apart deadlocks in the driver; the window
// tests, the only ones that start it, therefore run without the leak check (the
// address and undefined-behaviour checks stay on).
#include <errno.h>

#include <cstring>

extern "C" {

const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

const char* __lsan_default_options() {
  const char* program = program_invocation_short_name;
  if (program && std::strcmp(program, "test_window") == 0) return "detect_leaks=0";
  return "";
}

const char* __ubsan_default_options() { return "print_stacktrace=1"; }

}  // extern "C"
