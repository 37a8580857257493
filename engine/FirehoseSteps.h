// The Firehose loader sequences as tables: a row per loader run with its texts, and
// the loop that runs a table. The download sequence and the manual NV backup and
// restore are each one table.
#pragma once
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "engine/LoaderCommands.h"

#include <string>
#include <string_view>
#include <vector>

class CUpdateEngine;

// One step: a loader run between its texts. The window's texts of the download's
// rawprogram and patch steps start with the list's name.
struct FirehoseStep {
  bool included = true;         // false: left out, without a word
  bool countdownFirst = false;  // the two-second countdown before the step's texts
  LoaderCommand command{};      // empty: only the texts (the erase step when nothing is erased)
  int tool = 0;                 // ToolStep code
  const TextRow<std::string_view>* starts = nullptr;
  const TextRow<std::string_view>* done = nullptr;
  const TextRow<>* failed = nullptr;
  int error = DL_OK;            // DownloadError code of a failed run
  std::wstring name{};
  bool tellDumpsKept = false;   // after the step: where the NV dumps stay that nothing writes back
  enum Progress { None, Tick, Final } progress = None;  // after the step, whether or not it was included
  bool erasesNv = false;    // from its start the module's NV is erased, kept only in the backups
  bool restoresNv = false;  // once it succeeds the NV partitions are back
};

// What a stop or failure while the module's NV is erased leaves: where its NV is kept
// and how it goes back ("" when the engine holds no backup). `partitionsErased`: the NV
// partitions are not written back (else only the NV items are at stake);
// `inDownloadMode`: the reset step has not run.
std::string NvKeptNote(const CUpdateEngine& engine, bool partitionsErased, bool inDownloadMode);

// What a stop between the switch and the reset leaves: `nvNote` (may be "") and that the
// module may be in download mode, with how it comes back.
std::string InDownloadModeNote(const std::string& nvNote);

// The read list whose dumps an NV read must leave complete: the settings' name or the default.
std::wstring NvReadStem(const CUpdateEngine& engine);

// Runs the steps in order: DL_OK, or the error of the first step that failed. The NV
// read is the backup an erase or a restore relies on: its loader must end and its
// dumps must be complete.
int RunFirehoseSteps(CUpdateEngine& engine, const Reporter& report, const std::vector<FirehoseStep>& steps);
