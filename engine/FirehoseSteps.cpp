#include "engine/FirehoseSteps.h"

#include "device/AnsiText.h"
#include "engine/FirehoseTexts.h"
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"

namespace {

constexpr int PROGRESS_AFTER_RESET = 95;

// Runs the step's loader.
bool RunLoader(CUpdateEngine& engine, const Reporter& report, const FirehoseStep& step) {
  if (step.tool == TOOL_STEP_NV_READ) return engine.RunNvBackupLoader(report, step.command, NvReadStem(engine));
  return engine.RunToolAndWatch(report, step.command, step.tool);
}

// The dumps' names and their folder.
std::string DumpNames(const CUpdateEngine& engine) {
  std::string names;
  for (const std::wstring& dump : engine.m_nvDumps) {
    names += (names.empty() ? "" : ", ") + qm::BaseName(WideToAnsi(dump));
  }
  return names;
}
std::string DumpFolder(const CUpdateEngine& engine) {
  return qm::WorkingDir() + qm::DirName(WideToAnsi(engine.m_nvDumps.front()));
}

// These modules' sequences leave the write-back out: the user is told where the dumps stay.
void TellDumpsNotWrittenBack(const CUpdateEngine& engine, const Reporter& report) {
  if (engine.m_nvDumps.empty()) return;
  report.Say(fh_text::NvNotWrittenBack, DumpFolder(engine), DumpNames(engine));
}

}  // namespace

std::string NvKeptNote(const CUpdateEngine& engine, bool partitionsErased) {
  std::string kept;
  if (partitionsErased && !engine.m_nvDumps.empty()) {
    kept = "its NV partitions are kept in the dumps " + DumpNames(engine) + " in " + DumpFolder(engine) +
           " (write them back with the window's NV Restore)";
  }
  if (!engine.m_nvItemBackup.empty()) {
    kept += (kept.empty() ? "" : "; ") + std::string("its NV items are kept in ") + WideToAnsi(engine.m_nvItemBackup) +
            " (no command of this tool writes that file back)";
  }
  if (kept.empty()) return "";
  return (partitionsErased ? "The module is in download mode with its NV erased: "
                           : "The module's NV items were erased and are not written back yet: ") +
         kept;
}

std::wstring NvReadStem(const CUpdateEngine& engine) {
  return engine.m_csNvReadFile.empty() ? AnsiToWide(NV_READ_XML_STEM) : engine.m_csNvReadFile;
}

int RunFirehoseSteps(CUpdateEngine& engine, const Reporter& report, const std::vector<FirehoseStep>& steps) {
  std::string& erasedNote = engine.m_nvErasedNote;
  erasedNote.clear();
  for (const FirehoseStep& step : steps) {
    const std::string name = WideToAnsi(step.name);
    if (step.included) {
      if (step.countdownFirst) Countdown2s(report);
      if (step.starts) report.Say(*step.starts, name);
      if (step.erasesNv) {
        erasedNote = NvKeptNote(engine, true);
        report.AtStake(erasedNote);
      }
      if (!step.command.empty() && !RunLoader(engine, report, step)) {
        report.Say(*step.failed);
        if (!erasedNote.empty()) report.Say(fh_text::NvErased, erasedNote);
        return step.error;
      }
      if (step.restoresNv) {
        // The partitions are back; NV items waiting for their write-back are still at stake.
        erasedNote.clear();
        report.AtStake(NvKeptNote(engine, false));
      }
      if (step.done) report.Say(*step.done, name);
    }
    if (step.tellDumpsKept) TellDumpsNotWrittenBack(engine, report);
    if (step.progress == FirehoseStep::Tick) report.Progress(engine.m_nProgress + 1);
    if (step.progress == FirehoseStep::Final) report.Progress(PROGRESS_AFTER_RESET);
  }
  return DL_OK;
}
