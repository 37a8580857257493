#include "platform/core/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace qm {
namespace {

// /tmp is shared by every user: there the name carries the user's id.
std::string LockPath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    const std::string folder = runtime;
    return folder + (folder.ends_with('/') ? "" : "/") + name;
  }
  return "/tmp/" + name + "-" + std::to_string(geteuid());
}

InstanceLock NotMade(const std::string& path, int error) {
  return {InstanceLockState::NotMade, path + ": " + std::generic_category().message(error)};
}

}  // namespace

InstanceLock AcquireInstanceLock(const std::string& name) {
  const std::string path = LockPath(name);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return NotMade(path, errno);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return {InstanceLockState::HeldElsewhere, ""};
    return NotMade(path, error);
  }
  // The descriptor stays open: the lock lasts as long as the process.
  return {InstanceLockState::Held, ""};
}

}  // namespace qm
