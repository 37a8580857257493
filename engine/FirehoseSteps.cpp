/*
 * Runs a Firehose step table in order, sending each step's texts through the reporter and running
 * its loader through the engine. While running, it tracks whether the NV partitions and items are
 * erased. Before each step it refreshes the "at stake" note that says what a stop would leave. The
 * erased note is kept in the engine's m_nvErasedNote so it can still be read after a failure
 * returns.
 */
#include "engine/FirehoseSteps.h"

#include "device/AnsiText.h"
#include "engine/FirehoseTexts.h"
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"

namespace {

// Progress set by a Final step, whatever the engine's progress was before.
constexpr int PROGRESS_AFTER_RESET = 95;
// InDownloadModeNote looks for this exact prefix so that download mode is not mentioned twice in
// one note.
constexpr std::string_view IN_DOWNLOAD_MODE_ERASED = "The module is in download mode with its NV erased: ";

// Runs the step's loader.
bool RunLoader(CUpdateEngine& engine, const Reporter& report, const FirehoseStep& step) {
  // An NV read goes to the backup loader with the read-list stem, whose dumps must come out
  // complete; every other tool is run and watched.
  if (step.tool == TOOL_STEP_NV_READ) return engine.RunNvBackupLoader(report, step.command, NvReadStem(engine));
  return engine.RunToolAndWatch(report, step.command, step.tool);
}

// The dumps' names and their folder.
std::string DumpNames(const CUpdateEngine& engine) {
  // Base names joined by ", ": dumps "a/x.bin" and "a/y.bin" give "x.bin, y.bin".
  std::string names;
  for (const std::wstring& dump : engine.m_nvDumps) {
    names += (names.empty() ? "" : ", ") + qm::BaseName(WideToAnsi(dump));
  }
  return names;
}
std::string DumpFolder(const CUpdateEngine& engine) {
  // Takes the folder from the first dump alone, so m_nvDumps must not be empty; both callers check
  // this first.
  return qm::WorkingDir() + qm::DirName(WideToAnsi(engine.m_nvDumps.front()));
}

// These modules' sequences leave the write-back out: the user is told where the dumps stay.
void TellDumpsNotWrittenBack(const CUpdateEngine& engine, const Reporter& report) {
  // With no dumps there is nowhere to point the user, so nothing is said.
  if (engine.m_nvDumps.empty()) return;
  report.Say(fh_text::NvNotWrittenBack, DumpFolder(engine), DumpNames(engine));
}

}  // namespace

// Builds the dumps part and the item-backup part, then picks a lead-in. For example, with
// partitions erased, dumps present, no item backup and inDownloadMode set, it returns
// IN_DOWNLOAD_MODE_ERASED followed by the dumps part.
std::string NvKeptNote(const CUpdateEngine& engine, bool partitionsErased, bool inDownloadMode) {
  std::string kept;
  if (partitionsErased && !engine.m_nvDumps.empty()) {
    kept = "its NV partitions are kept in the dumps " + DumpNames(engine) + " in " + DumpFolder(engine) +
           " (write them back with the window's NV Restore)";
  }
  if (!engine.m_nvItemBackup.empty()) {
    kept += (kept.empty() ? "" : "; ") + std::string("its NV items are kept in ") + WideToAnsi(engine.m_nvItemBackup) +
            " (no command of this tool writes that file back)";
  }
  // No backup of either kind means there is nothing to name, and the caller gets "".
  if (kept.empty()) return "";
  // Only the items are still erased, which happens after a successful NV restore.
  if (!partitionsErased) return "The module's NV items were erased and are not written back yet: " + kept;
  if (inDownloadMode) return std::string(IN_DOWNLOAD_MODE_ERASED) + kept;
  return (engine.m_nvItemBackup.empty() ? "The module's NV partitions were erased: "
                                        : "The module's NV partitions and items were erased: ") +
         kept;
}

std::string InDownloadModeNote(const std::string& nvNote) {
  // As the README tells it.
  const std::string bringBack =
      "back through its QDLoader port (Quenmark -s lists it) with -p=<that port's number> -m=1 and the same package";
  if (nvNote.empty()) return "The module may be in download mode: bring it " + bringBack;
  // The NV note already says download mode, so only the way back is appended.
  if (nvNote.starts_with(IN_DOWNLOAD_MODE_ERASED)) return nvNote + "; bring the module " + bringBack;
  return nvNote + "; the module may be in download mode: bring it " + bringBack;
}

std::wstring NvReadStem(const CUpdateEngine& engine) {
  // An empty settings name falls back to the default read-list stem.
  return engine.m_csNvReadFile.empty() ? AnsiToWide(NV_READ_XML_STEM) : engine.m_csNvReadFile;
}

int RunFirehoseSteps(CUpdateEngine& engine, const Reporter& report, const std::vector<FirehoseStep>& steps) {
  std::string& erasedNote = engine.m_nvErasedNote;
  // Clears any note left by an earlier run.
  erasedNote.clear();
  // What the erase left that no step has put back yet, said before the reset and after it.
  bool partitionsErased = false, itemsErased = false;
  // Gives "" until some step has erased NV, so only the download-mode text is at stake before
  // that.
  auto nvNote = [&](bool inDownloadMode) {
    return partitionsErased || itemsErased ? NvKeptNote(engine, partitionsErased, inDownloadMode) : std::string();
  };
  report.AtStake(InDownloadModeNote(""));
  for (const FirehoseStep& step : steps) {
    const std::string name = WideToAnsi(step.name);
    if (step.included) {
      if (step.countdownFirst) Countdown2s(report);
      if (step.starts) report.Say(*step.starts, name);
      // Both flags are set when the step starts, before its loader runs, so a failure inside the
      // erase itself already reports where NV is kept.
      if (step.erasesNv) {
        partitionsErased = itemsErased = true;
        erasedNote = nvNote(true);
        report.AtStake(InDownloadModeNote(erasedNote));
      }
      // A step with an empty command only says its texts. On a failure, the later steps and their
      // progress are skipped.
      if (!step.command.empty() && !RunLoader(engine, report, step)) {
        report.Say(*step.failed);
        if (!erasedNote.empty()) report.Say(fh_text::NvErased, erasedNote);
        return step.error;
      }
      if (step.restoresNv) {
        // The partitions are back; NV items waiting for their write-back are still at stake.
        partitionsErased = false;
        erasedNote.clear();
        // itemsErased stays set, so the note can still name the item backup.
        report.AtStake(InDownloadModeNote(nvNote(true)));
      }
      if (step.tool == TOOL_STEP_RESET) {
        // The module has left download mode; what is erased stays so.
        if (partitionsErased) erasedNote = nvNote(false);
        report.AtStake(nvNote(false));
      }
      if (step.done) report.Say(*step.done, name);
    }
    // Runs even for a step that is not included, like the progress below.
    if (step.tellDumpsKept) TellDumpsNotWrittenBack(engine, report);
    // Tick adds one to the engine's current progress.
    if (step.progress == FirehoseStep::Tick) report.Progress(engine.m_nProgress + 1);
    if (step.progress == FirehoseStep::Final) report.Progress(PROGRESS_AFTER_RESET);
  }
  return DL_OK;
}
