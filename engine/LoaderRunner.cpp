#include "engine/LoaderRunner.h"

#include "device/AnsiText.h"
#include "device/Messages.h"
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "device/WholePackageLog.h"
#include "engine/LoaderCommands.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Process.h"
#include "platform/core/Text.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// What the runner says. The window sees the program's output in its output view; the
// console echoes it (the Echo rows) unless the caller asks for a quiet run.
namespace text {
using S = std::string_view;
constexpr TextRow<S> Command = {{{"[info] command:%s", TO_LOG, TO_LOG}}};
constexpr TextRow<> Starting = {{{"[CALL]---->: Prepare execute command...\n", TO_PRINT, TO_PRINT}}};
constexpr TextRow<> PipeFailed = {
    {{"[error] create pipe fail!", TO_LOG, TO_LOG}, {"[CALL]---->: Create pipe fail...\n", TO_PRINT, TO_PRINT}}};
// The program that could not be started, and the system's reason.
constexpr TextRow<S, S> StartFailed = {
    {{"[error] Create process fail: %s: %s\n", TO_LOG | TO_OUTPUT, TO_LOG},
     {"[CALL]---->: Create process fail... %s: %s\n", TO_PRINT, TO_PRINT}}};
constexpr TextRow<> Downloading = {{{"[info] Downloading, please wait...\n", TO_LOG | TO_OUTPUT, TO_LOG}}};
constexpr TextRow<> FailureMark = {{{"[error] find [Fail] from info", TO_LOG, TO_LOG}}};
constexpr TextRow<> OutputClosed = {{{"[info] stop pipe read file!", TO_LOG, TO_LOG}}};
// How the loader ended, told with its step.
constexpr TextRow<int, S> KilledBySignal = {
    {{"[error] the loader of step %d was killed by signal %s\n", TO_LOG | TO_OUTPUT, TO_LOG},
     {"[CALL]---->: The loader of step %d was killed by signal %s!!! \n", 0, TO_PRINT}}};
constexpr TextRow<int, int> ExitStatus = {
    {{"[info] the loader of step %d exited with status %d\n", TO_LOG | TO_OUTPUT, TO_LOG},
     {"[CALL]---->: The loader of step %d exited with status %d \n", 0, TO_PRINT}}};
constexpr TextRow<int, int> NotEnded = {
    {{"[error] the loader of step %d did not end within %d s after closing its output\n", TO_LOG | TO_OUTPUT, TO_LOG},
     {"[CALL]---->: The loader of step %d did not end within %d s after closing its output!!! \n", 0, TO_PRINT}}};

constexpr TextRow<> EchoDownloading = {{{"[CALL]---->: Downloading, please wait...\n", 0, TO_PRINT}}};
constexpr TextRow<S> EchoChunk = {{{"[CALL]---->: %s \n", 0, TO_PRINT}}};
constexpr TextRow<int> EchoProgress = {{{"[CALL]---->: ###### [%d] !!! \n", 0, TO_PRINT}}};
constexpr TextRow<> EchoFailureMark = {{{"[CALL]---->: Download fail, it find fail info!!! \n", 0, TO_PRINT}}};
constexpr TextRow<> EchoEnd = {{{"[Info]---->: ############################## !!! \n", 0, TO_PRINT}}};
}  // namespace text

}  // namespace

int LoaderPercent(const std::string& chunk) {
  std::size_t percent = chunk.find('%');
  if (percent == std::string::npos || percent == 0) return 0;
  std::size_t start = percent;
  while (start > 0 && chunk[start - 1] >= '.' && chunk[start - 1] <= '9') --start;
  int value = 0;
  for (std::size_t i = start; i < percent && chunk[i] >= '0' && chunk[i] <= '9'; ++i) {
    value = value * 10 + (chunk[i] - '0');
    if (value > 1000000) break;  // a run of digits that long is no percentage
  }
  return value;
}

bool HasFailureMark(std::string_view text) {
  return qm::ToUpperAscii(std::string(text)).find("FAIL") != std::string::npos;
}

bool FailureMarkScanner::Feed(std::string_view read) {
  constexpr std::size_t KEEP = 3;  // one byte less than the mark
  std::string joined = m_tail;
  joined.append(read);
  m_tail = joined.substr(joined.size() > KEEP ? joined.size() - KEEP : 0);
  return HasFailureMark(joined);
}

int CUpdateEngine::RunToolAndWatch(const Reporter& report, const LoaderCommand& command, int step, bool echo,
                                   LoaderEnd end) {
  auto say = [&](const auto& row, const auto&... args) {
    if (echo) report.Say(row, args...);
  };
  report.Say(text::Command, WideToAnsi(command.text));
  report.Say(text::Starting);

  // Started with its arguments as they were made: a blank or a quote in a path stays in it.
  std::vector<std::string> argv;
  for (const std::wstring& arg : command.argv) argv.push_back(qm::WideToUtf8(arg));
  qm::StartFailure failure = qm::StartFailure::None;
  std::string reason;
  std::unique_ptr<qm::Process> process = qm::Process::Start(argv, "", &failure, &reason);
  if (!process) {
    if (failure == qm::StartFailure::Pipe) report.Say(text::PipeFailed);
    else report.Say(text::StartFailed, argv.empty() ? std::string() : argv[0], reason);
    return 0;
  }
  // The window records the process so that it can end it when it closes.
  report.ToolStarted(process.get());
  report.Say(text::Downloading);
  say(text::EchoDownloading);

  FailureMarkScanner marks;
  char buffer[LOADER_READ_BUFFER_BYTES];
  for (;;) {
    std::memset(buffer, 0, sizeof buffer);
    const std::size_t read = process->Read(buffer, sizeof buffer - 1);
    if (read == 0) break;
    std::string chunk(buffer);  // up to its first zero byte
    report.Log(chunk);
    report.Output(chunk, /*lineEnd=*/false);
    say(text::EchoChunk, chunk);

    if (marks.Feed(std::string_view(buffer, read))) {
      report.Say(text::FailureMark);
      report.ToolEnded(process.get());
      say(text::EchoFailureMark);
      // A loader that reported failure is ended, so it does not hold the port open.
      process->Terminate();
      return 0;
    }
    if (step == TOOL_STEP_RAWPROGRAM) {
      int value = LoaderPercent(chunk) * 90 / 100;
      if (value > m_nProgress) {
        report.Progress(value);
        say(text::EchoProgress, value);
        m_nProgress = value;
      }
    }
  }
  report.Say(text::OutputClosed);
  // Still recorded by the window while it waits, so a window that closes ends it.
  const bool ended = process->WaitFor(end == LoaderEnd::Required ? LOADER_END_LIMIT_MS : LOADER_END_GRACE_MS);
  report.ToolEnded(process.get());
  say(text::EchoEnd);
  if (!ended) {
    // A program that closed its output may still finish its work (a flash tool handing it
    // to a process of its own): it is left to run and reaped when it ends, never killed.
    process->Release();
    if (end == LoaderEnd::Required) {
      report.Say(text::NotEnded, step, static_cast<int>(LOADER_END_LIMIT_MS / 1000));
      return 0;
    }
  } else if (process->KillSignal() != 0) {
    // Whatever it printed, its work was cut short.
    report.Say(text::KilledBySignal, step, qm::SignalName(process->KillSignal()));
    return 0;
  } else if (process->ExitCode() > 0) {
    // Loaders differ in what their exit status means: it is told, the output decides;
    // but the NV write-back is all that puts erased NV back, so its status decides too.
    report.Say(text::ExitStatus, step, process->ExitCode());
    if (step == TOOL_STEP_NV_WRITE) return 0;
  }
  return (step == TOOL_STEP_RAWPROGRAM && m_nProgress < 90) ? 0 : 1;
}
