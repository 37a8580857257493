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

// These modules' sequences leave the write-back out: the user is told where the dumps stay.
void TellDumpsNotWrittenBack(const CUpdateEngine& engine, const Reporter& report) {
  if (engine.m_nvDumps.empty()) return;
  std::string names;
  for (const std::wstring& dump : engine.m_nvDumps) {
    names += (names.empty() ? "" : ", ") + qm::BaseName(WideToAnsi(dump));
  }
  report.Say(fh_text::NvNotWrittenBack, qm::WorkingDir() + qm::DirName(WideToAnsi(engine.m_nvDumps.front())), names);
}

}  // namespace

std::wstring NvReadStem(const CUpdateEngine& engine) {
  return engine.m_csNvReadFile.empty() ? AnsiToWide(NV_READ_XML_STEM) : engine.m_csNvReadFile;
}

int RunFirehoseSteps(CUpdateEngine& engine, const Reporter& report, const std::vector<FirehoseStep>& steps) {
  for (const FirehoseStep& step : steps) {
    const std::string name = WideToAnsi(step.name);
    if (step.included) {
      if (step.countdownFirst) Countdown2s(report);
      if (step.starts) report.Say(*step.starts, name);
      if (!step.command.empty() && !RunLoader(engine, report, step)) {
        report.Say(*step.failed);
        return step.error;
      }
      if (step.done) report.Say(*step.done, name);
    }
    if (step.tellDumpsKept) TellDumpsNotWrittenBack(engine, report);
    if (step.progress == FirehoseStep::Tick) report.Progress(engine.m_nProgress + 1);
    if (step.progress == FirehoseStep::Final) report.Progress(PROGRESS_AFTER_RESET);
  }
  return DL_OK;
}
