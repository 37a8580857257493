// A named single-instance lock held for the life of the process: a lock on a file of
// that name in the user's runtime folder ($XDG_RUNTIME_DIR, else /tmp).
#pragma once
#include <string>

namespace qm {
// True when this process now holds the lock; false when another process holds it.
bool AcquireInstanceLock(const std::string& name);
}  // namespace qm
