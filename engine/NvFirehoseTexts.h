// What the manual NV backup and restore say. Their runs report to the window: a step's
// texts go to its status line, a failure to the status line and the log. A console
// reporter sends them to the same channels (it shows no status line).
#pragma once
#include "device/Reporter.h"

#include <string_view>

namespace nv_text {

using S = std::string_view;

// A status row sends its text only to TO_STATUS, in both of its targets. Its texts carry no
// trailing newline, since they are no log lines.
constexpr TextRow<S> Status(qm::TextForm<S> text) { return {{{text, TO_STATUS, TO_STATUS}}}; }
// A failure row goes to the log and the status line in both targets, so its texts end in '\n' as
// log lines do.
constexpr TextRow<> Failure(qm::TextForm<> text) { return {{{text, TO_LOG | TO_STATUS, TO_LOG | TO_STATUS}}}; }

// Said when GenerateReadWriteXML cannot load the partition list or save the read or write list.
// The backup then returns DL_ERR_PROGRAMMER.
constexpr TextRow<> XmlGenerationFailed = Failure("[NV BACKUP]: GenerateReadWriteXML Failed\n");
// Said when an earlier dump cannot be kept, before any loader step runs.
constexpr TextRow<> BackupFailed = Failure("[NV BACKUP]: Backup NV partition failed!\n");
constexpr TextRow<S> BackupHandshakeStarts = Status("[NV BACKUP]: Starting the Sahara service...");
constexpr TextRow<S> BackupHandshakeDone = Status("[NV BACKUP]: SAHARA handshake success...");
constexpr TextRow<> BackupHandshakeFailed = Failure("[NV BACKUP]: Error->SAHARA handshake fail! Please retry!\n");
constexpr TextRow<S> BackupStarts = Status("[NV BACKUP]: Start backing up files...");
constexpr TextRow<S> BackupDone = Status("[NV BACKUP]: Finish backing up files...");
constexpr TextRow<S> BackupResetStarts = Status("[NV BACKUP]: Backup finish, Prepare to Reset Module...");
constexpr TextRow<S> BackupResetDone = Status("[NV BACKUP]: Please wait until the module restart finish!!!");
constexpr TextRow<> BackupResetFailed =
    Failure("[NV BACKUP]: Error->Reset module fail! Please restart the module!\n");

// Also said after GenerateRestoreXML refuses a dump, whose own message box comes first.
constexpr TextRow<> RestoreXmlFailed = Failure("[NV RESTORE]: GenerateRestoreXML Failed\n");
constexpr TextRow<S> RestoreHandshakeStarts = Status("[NV RESTORE]: Starting the Sahara service...");
constexpr TextRow<S> RestoreHandshakeDone = Status("[NV RESTORE]: SAHARA handshake success...");
constexpr TextRow<> RestoreHandshakeFailed = Failure("[NV RESTORE]: SAHARA handshake fail! Please retry!\n");
constexpr TextRow<S> RestoreStarts = Status("[NV RESTORE]: Start restore NV files...");
constexpr TextRow<S> RestoreDone = Status("[NV RESTORE]: Finish restore NV files...");
constexpr TextRow<> RestoreFailed = Failure("[NV RESTORE]: Errror->Restore NV partition failed!\n");
// Only the restore has this step, between the write and the reset.
constexpr TextRow<S> SetActiveStarts = Status("[NV RESTORE]: Start set active partition...");
constexpr TextRow<S> SetActiveDone = Status("[NV RESTORE]: Finish set active partition...");
constexpr TextRow<> SetActiveFailed =
    Failure("[NV RESTORE]: Error->Set active partition fail! Please restart the module!\n");
constexpr TextRow<S> RestoreResetStarts = Status("[NV RESTORE]: Restore finish, Prepare to Reset Module...");
constexpr TextRow<S> RestoreResetDone = Status("[NV RESTORE]: Please wait until the module restart finish!!!");
constexpr TextRow<> RestoreResetFailed =
    Failure("[NV RESTORE]: Error->Reset module fail! Please restart the module!\n");

}  // namespace nv_text
