/*
 * Runs a private Xvfb server for as long as one object lives and points DISPLAY at it. The
 * constructor forks the server and waits on a pipe for its display number; on failure it leaves a
 * reason in why_ and DISPLAY unchanged. The destructor stops the server and puts DISPLAY back, so
 * overlapping objects must end in reverse order.
 */
#include "window/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace isle::test {

std::string FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream ss(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    auto p = std::filesystem::path(dir) / program;
    if (access(p.c_str(), X_OK) == 0) return p.string();
  }
  return {};
}

XvfbDisplay::XvfbDisplay(int width, int height) {
  const std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) {
    why_ = "Xvfb is not installed (apt-get install xvfb)";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    why_ = "no pipe for Xvfb";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const std::string fd = std::to_string(fds[1]);
  // With -displayfd the server picks a free display number itself and writes it to the pipe, whose
  // descriptor stays open across execv.
  std::vector<std::string> args{xvfb,   "-displayfd", fd,    "-screen", "0",
                                screen, "-nolisten",  "tcp", "-noreset"};
  // These pointers reach into the strings of args, which must stay unchanged until execv.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // The server must not outlive the test (a crash or a timeout kill), and must not
    // hold the test's output open.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    close(fds[0]);
    execv(xvfb.c_str(), argv.data());
    _exit(127);
  }
  const int rc = pid > 0 ? 0 : -1;
  // Unless the parent drops its write end, a server that dies early would never show as end of
  // file below.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    why_ = "Xvfb did not start";
    return;
  }
  // Xvfb writes its display number once it accepts clients.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The ten seconds apply to each byte; "99" and a newline give ":99".
  while (poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    why_ = "Xvfb did not report a display";
    return;
  }
  // Set only on success, so the destructor skips a failed start.
  pid_ = pid;
  display_ = ":" + number;
  if (const char* d = std::getenv("DISPLAY")) previous_ = d, hadPrevious_ = true;
  setenv("DISPLAY", display_.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  if (hadPrevious_)
    setenv("DISPLAY", previous_.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

}  // namespace isle::test
