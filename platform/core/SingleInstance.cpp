#include "platform/core/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace qm {
namespace {

struct LockPlace {
  std::string path;
  bool shared = false;  // in a folder every user may write to
};

// /tmp is shared by every user: there the name carries the user's id.
LockPlace LockPath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) {
    const std::string folder = runtime;
    return {folder + (folder.ends_with('/') ? "" : "/") + name};
  }
  return {"/tmp/" + name + "-" + std::to_string(geteuid()), true};
}

InstanceLock NotMade(const std::string& path, int error) {
  return {InstanceLockState::NotMade, path + ": " + std::generic_category().message(error)};
}

}  // namespace

InstanceLock AcquireInstanceLock(const std::string& name) {
  const LockPlace place = LockPath(name);
  const std::string& path = place.path;
  // In /tmp another user may have laid a link or a file of theirs under this user's
  // name, and could hold it to keep every start away: only this user's own file counts.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (place.shared ? O_NOFOLLOW : 0), 0600);
  if (fd < 0) return NotMade(path, errno);
  struct stat info {};
  if (place.shared && (fstat(fd, &info) != 0 || info.st_uid != geteuid())) {
    close(fd);
    return {InstanceLockState::NotMade, path + ": the file belongs to another user"};
  }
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
