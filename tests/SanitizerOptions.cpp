// Defaults for the address, leak and undefined-behaviour checkers of the sanitize
// build, read by their runtimes at start (never called otherwise).
//
// Leaks inside the system's graphics and message-bus libraries (the software GL
// driver, D-Bus, reached through SDL's video start-up) are theirs, not ours, and are
// suppressed. The GL driver has no frame pointers and is unloaded before the leak
// check, so only full unwinding shows which library a leak came from; it is slow,
// and only the window tests start the driver, so only they unwind fully.
#include <errno.h>

#include <cstring>

extern "C" {

const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libEGL_mesa.so\n"
         "leak:libgallium\n"
         "leak:swrast_dri.so\n";
}

const char* __lsan_default_options() {
  const char* program = program_invocation_short_name;
  if (program && std::strcmp(program, "test_window") == 0) return "fast_unwind_on_malloc=0";
  return "";
}

const char* __ubsan_default_options() { return "print_stacktrace=1"; }

}  // extern "C"
