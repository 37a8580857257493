// What a run says about the backups it keeps (shared by every road that makes backups).
#pragma once
#include "device/Reporter.h"

#include <string_view>

namespace backup_text {

using S = std::string_view;

// An earlier backup renamed so the new one can take its name.
constexpr TextRow<S, S> Kept = {{{"[info] Earlier backup %s kept as %s", TO_LOG | TO_OUTPUT, 0},
                                 {"[Info]---->: Earlier backup %s kept as %s \n", 0, TO_LOG | TO_PRINT}}};
// An earlier backup that could not be renamed: the new backup is not made.
constexpr TextRow<S, S> NotKept = {
    {{"[error] Earlier backup %s cannot be kept: %s", TO_LOG | TO_OUTPUT, 0},
     {"[Error]---->: Earlier backup %s cannot be kept: %s \n", 0, TO_LOG | TO_PRINT}}};

}  // namespace backup_text
