// A named single-instance lock held for the life of the process: a lock on a file of
// that name in the user's runtime folder ($XDG_RUNTIME_DIR, else /tmp).
#pragma once
#include <string>

namespace qm {
// False when another process holds the lock; true otherwise (also when the lock
// file cannot be made: the start goes on without the lock).
bool AcquireInstanceLock(const std::string& name);
}  // namespace qm
