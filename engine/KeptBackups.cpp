/*
 * Keeps an existing backup from being written over by renaming it to a name stamped with its
 * last-write time, trying numbered copies while names are taken. The path form of
 * KeepEarlierBackup does the renaming. The reporter form tells the outcome of that renaming.
 * KeepEarlierNvDump first judges an NV dump's size against its row, and sets a dump aside instead
 * of keeping it when the dump is empty or short.
 */
#include "engine/KeptBackups.h"

#include "device/Reporter.h"
#include "engine/BackupTexts.h"
#include "engine/NvDumpCheck.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

namespace {

// Gives up after this many taken names (a folder full of copies of one backup).
constexpr int KEPT_NAME_TRIES = 1000;

}  // namespace

std::string KeptBackupName(const std::string& path, const qm::LocalTime& stamp, int copy) {
  // The stamp goes before the first '_' after the last '/', else before the last '.', else at the
  // end. A dot inside a folder name (before nameStart) counts as none: "dir.x/file" has its dot at
  // 3, before 6, so it becomes "dir.x/file-Time<stamp>".
  const std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
  std::size_t cut = path.find('_', nameStart);
  if (cut == std::string::npos) cut = path.rfind('.');
  if (cut == std::string::npos || cut < nameStart) cut = path.size();
  std::string mark = qm::FormatCut(64, "-Time%04d%02d%02d%02d%02d%02d", stamp.year, stamp.month, stamp.day,
                                   stamp.hour, stamp.minute, stamp.second);
  // Copy 1 adds nothing; copy 3 gives "-Time<stamp>-3".
  if (copy > 1) mark += "-" + std::to_string(copy);
  return path.substr(0, cut) + mark + path.substr(cut);
}

bool KeepEarlierBackup(const std::string& path, std::string* keptPath, std::string* reason) {
  keptPath->clear();
  if (!qm::PathTaken(path)) return true;
  // Named after when the older backup was made, which is what tells kept backups apart.
  qm::LocalTime stamp;
  // When the file's modified time cannot be read, the current time stamps it instead.
  if (!qm::ModifiedLocal(path, &stamp)) stamp = qm::NowLocal();
  for (int copy = 1; copy <= KEPT_NAME_TRIES; ++copy) {
    const std::string candidate = KeptBackupName(path, stamp, copy);
    // 1 means moved and a negative result means a hard failure; any other result tries the next
    // copy number.
    const int renamed = qm::RenameWithoutReplacing(path, candidate, reason);
    if (renamed == 1) {
      *keptPath = candidate;
      return true;
    }
    if (renamed < 0) return false;
  }
  *reason = "no free name to keep it under";
  return false;
}

bool KeepEarlierBackup(const Reporter& report, const std::string& path) {
  std::string kept, reason;
  if (!KeepEarlierBackup(path, &kept, &reason)) {
    report.Say(backup_text::NotKept, path, reason);
    return false;
  }
  // An empty kept name means nothing stood at the path, so nothing is said.
  if (!kept.empty()) report.Say(backup_text::Kept, path, kept);
  return true;
}

bool KeepEarlierNvDump(const Reporter& report, const std::string& path, const FlashPartition& row) {
  const NvDumpVerdict verdict = JudgeNvDump(row, qm::FileSize(path));
  std::string fault;
  if (verdict.kind == NvDumpVerdict::Empty) fault = "is empty";
  // A 1000-byte dump whose row expects 4096 gives "holds 1000 bytes, less than the 4096 of its
  // row".
  if (verdict.kind == NvDumpVerdict::Short) {
    fault = "holds " + std::to_string(verdict.size) + " bytes, less than the " + std::to_string(verdict.expected) +
            " of its row";
  }
  // Any other verdict, including a dump longer than its row, is kept like any backup.
  if (fault.empty()) return KeepEarlierBackup(report, path);
  std::string aside, reason;
  if (!SetDumpAside(path, &aside, &reason)) {
    report.Say(backup_text::NotKept, path, reason);
    return false;
  }
  report.Say(backup_text::SetAsideNotKept, path, fault, aside);
  // The path is free once the dump is set aside, so the run goes on.
  return true;
}
