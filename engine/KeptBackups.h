// Backups are never written over: a file that stands where a new backup goes is
// renamed first. The kept name puts "-Time<YYYYMMDDhhmmss>" (when the older file was
// last written) after the part of the file name before its first '_', so the manual
// restore still finds the label between the first and the last '_' and the window's
// "*Time*.zvak" filter lists it:
//   ZVAK/8640_efs2_nvbak.zvak -> ZVAK/8640-Time20240305060708_efs2_nvbak.zvak
// When that name is taken too, "-2", "-3", ... follows the stamp.
#pragma once
#include "platform/core/LocalTime.h"

#include <string>

class Reporter;
struct FlashPartition;

// The kept name of `path` with the stamp; `copy` > 1 adds "-<copy>" after it.
std::string KeptBackupName(const std::string& path, const qm::LocalTime& stamp, int copy = 1);

// Moves what is at `path` (if anything) to its first free kept name. True when `path`
// is free afterwards; *keptPath is the kept name ("" when nothing was there), *reason
// says why not.
bool KeepEarlierBackup(const std::string& path, std::string* keptPath, std::string* reason);

// The same, told through the run's reporter: the kept name, or why nothing could be kept.
bool KeepEarlierBackup(const Reporter& report, const std::string& path);

// The same for an NV dump, judged first against the row the backup takes for it as the
// backup judges its own dumps: one that is empty or shorter than its row is no backup and
// is set aside (its ".incomplete" name) instead of kept; a longer one (a package with a
// larger row) is kept. Both names are told either way.
bool KeepEarlierNvDump(const Reporter& report, const std::string& path, const FlashPartition& row);
