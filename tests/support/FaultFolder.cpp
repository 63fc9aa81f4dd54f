/*
 * Mounts a size-limited tmpfs over a temporary folder and changes its state with real system
 * calls, so that writes fail as they would on a full or read-only disk. The constructor first
 * moves the process into its own mount namespace, once for all folders, and then mounts; a failure
 * of either step is kept as text and leaves nothing mounted.
 */
#include "support/FaultFolder.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace isle::test {

namespace {

bool WriteText(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  // Buffered text reaches the kernel only at the flush, so a refused write shows here.
  return static_cast<bool>(out.flush());
}

// Enters a mount namespace of this process's own (once); empty, or why not.
std::string EnterPrivateMounts() {
  static std::string why = []() -> std::string {
    // The ids are read before unshare, because in a new user namespace they are unmapped until the
    // maps below are written. For uid 1000 the map is "0 1000 1": root inside stands for 1000
    // outside.
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
      if (unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    } else {
      // Without root: a user namespace of our own, where we may mount a tmpfs.
      if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("unshare(CLONE_NEWUSER|CLONE_NEWNS): ") + std::strerror(errno);
      // Without privileges, the kernel accepts a gid_map only after setgroups is denied.
      WriteText("/proc/self/setgroups", "deny");
      if (!WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return "cannot map the user into its namespace";
    }
    // Without this, mounts could still propagate to the namespace the process came from.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("making mounts private: ") + std::strerror(errno);
    return {};
  }();
  return why;
}

}  // namespace

FaultFolder::FaultFolder(size_t bytes) {
  why_ = EnterPrivateMounts();
  if (!why_.empty()) return;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (mount("tmpfs", path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = std::string("mounting a tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

FaultFolder::~FaultFolder() {
  // This runs before dir_ removes the folder; MNT_DETACH works even while files are open.
  if (mounted_) umount2(path().c_str(), MNT_DETACH);
}

void FaultFolder::Fill() {
  const std::string filler = path() + "/filler";
  int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  std::vector<char> block(1 << 16, 'f');
  // Halving from 65536 down to 1 byte fills the remainder that a larger block no longer fits.
  for (size_t size = block.size(); size > 0; size /= 2)
    while (write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  close(fd);
}

void FaultFolder::Free() {
  std::error_code ec;
  std::filesystem::remove(path() + "/filler", ec);
}

bool FaultFolder::SetReadOnly(bool readOnly) {
  // With MS_BIND the remount changes only this mount's flags, not the tmpfs's own options.
  unsigned long flags = MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0);
  return mount(nullptr, path().c_str(), nullptr, flags, nullptr) == 0;
}

}  // namespace isle::test
