// A named single-instance lock held for the life of the process: a lock on a file of
// that name in the user's runtime folder ($XDG_RUNTIME_DIR), else in /tmp under the name
// with the user's id appended, so that another user's lock file never stands in its way.
#pragma once
#include <string>

namespace qm {

enum class InstanceLockState {
  Held,           // this process holds it from now on
  HeldElsewhere,  // another process holds it
  NotMade,        // the lock file cannot be made or locked: the start goes on without it
};
struct InstanceLock {
  InstanceLockState state = InstanceLockState::NotMade;
  // For NotMade: the lock file and why it cannot be made.
  std::string failure;
};
InstanceLock AcquireInstanceLock(const std::string& name);

}  // namespace qm
