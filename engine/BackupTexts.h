// What a run says about the backups it keeps (shared by every road that makes backups).
#pragma once
#include "device/Reporter.h"

#include <string_view>

namespace backup_text {

using S = std::string_view;
// A backup's path, printed as module text: an NV dump's name holds the module's serial
// number (dumps named before C1 controls were refused there may still lie about).
using P = qm::ModuleText;

// An earlier backup renamed so the new one can take its name.
constexpr TextRow<P, P> Kept = {{{"[info] Earlier backup %s kept as %s", TO_LOG | TO_OUTPUT, 0},
                                 {"[Info]---->: Earlier backup %s kept as %s \n", 0, TO_LOG | TO_PRINT}}};
// An earlier backup that could not be renamed: the new backup is not made.
constexpr TextRow<P, S> NotKept = {
    {{"[error] Earlier backup %s cannot be kept: %s", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: Earlier backup %s cannot be kept: %s \n", 0, TO_LOG | TO_PRINT}}};

// An earlier NV dump that is no complete backup for its row (what is wrong with it
// follows its name): set aside under the second name, not kept.
constexpr TextRow<P, S, P> SetAsideNotKept = {
    {{"[warn] Earlier backup %s %s: set aside as %s, not kept as a backup", TO_LOG | TO_OUTPUT, 0},
     {"[Warn]---->: Earlier backup %s %s: set aside as %s, not kept as a backup \n", 0, TO_LOG | TO_PRINT}}};

// Before the switch: an NV partition the erase takes with no copy kept (the text names
// the setting and the list).
constexpr TextRow<S> NotBackedUp = {{{"[warn] %s", TO_LOG | TO_OUTPUT, 0}, {"[Warn]---->: %s \n", 0, TO_LOG | TO_PRINT}}};

}  // namespace backup_text
