#include "engine/LoaderRunner.h"

#include "device/AnsiText.h"
#include "device/Messages.h"
#include "device/SharedTypes.h"
#include "device/WholePackageLog.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Process.h"
#include "platform/core/Text.h"
#include "platform/core/Window.h"

#include <cstdio>
#include <cstring>

namespace {

void Print(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void PostCopy(HWND hwnd, UINT message, const std::string& text, LPARAM lParam) {
  char* copy = nullptr;
  DupString(text, &copy);
  if (!PostMessage(hwnd, message, reinterpret_cast<WPARAM>(copy), lParam)) delete[] copy;
}

// What the runner prints when it has no window to tell.
struct ConsoleLines {
  bool print;
  void Downloading() const { if (print) Print("[CALL]---->: Downloading, please wait...\n"); }
  void Chunk(const std::string& chunk) const {
    if (print) { std::printf("[CALL]---->: %s \n", chunk.c_str()); std::fflush(stdout); }
  }
  void Progress(int value) const {
    if (print) { std::printf("[CALL]---->: ###### [%d] !!! \n", value); std::fflush(stdout); }
  }
  void FailureMark() const { if (print) Print("[CALL]---->: Download fail, it find fail info!!! \n"); }
  void End() const { if (print) Print("[Info]---->: ############################## !!! \n"); }
};

int RunTool(CUpdateEngine& engine, HWND hwnd, const std::wstring& commandLine, int step, ConsoleLines console) {
  std::string command = WideToAnsi(commandLine);
  LogWholePk("[info] command:" + command);
  Print("[CALL]---->: Prepare execute command...\n");

  qm::StartFailure failure = qm::StartFailure::None;
  std::unique_ptr<qm::Process> process = qm::Process::Start(qm::SplitCommandLine(command), "", &failure);
  if (!process && failure == qm::StartFailure::Pipe) {
    LogWholePk("[error] create pipe fail!");
    Print("[CALL]---->: Create pipe fail...\n");
    return 0;
  }
  if (!process) {
    LogWholePk("[error] Create process fail");
    Print("[CALL]---->: Create process fail...\n");
    return 0;
  }
  // The window records the process so that it can end it when it closes.
  const WPARAM handle = reinterpret_cast<WPARAM>(process.get());
  if (hwnd) SendMessage(hwnd, UM_CHILD_STARTED, handle, 0);
  const std::string downloading = "[info] Downloading, please wait...\n";
  LogWholePk(downloading);
  if (hwnd) PostCopy(hwnd, UM_TOOL_OUTPUT, downloading, 0);
  else console.Downloading();

  char buffer[LOADER_READ_BUFFER_BYTES];
  for (;;) {
    std::memset(buffer, 0, sizeof buffer);
    if (process->Read(buffer, sizeof buffer - 1) == 0) break;
    std::string chunk(buffer);  // up to its first zero byte
    LogWholePk(chunk);
    if (hwnd) PostCopy(hwnd, UM_TOOL_OUTPUT, chunk, LOG_TEXT_NO_NEWLINE);
    else console.Chunk(chunk);

    if (HasFailureMark(chunk)) {
      LogWholePk("[error] find [Fail] from info");
      if (hwnd) SendMessage(hwnd, UM_CHILD_ENDED, handle, 0);
      else console.FailureMark();
      // A loader that reported failure is ended, so it does not hold the port open.
      process->Terminate();
      return 0;
    }
    if (step == TOOL_STEP_RAWPROGRAM) {
      int value = LoaderPercent(chunk) * 90 / 100;
      if (value > engine.m_nProgress) {
        if (hwnd) PostMessage(hwnd, UM_PROGRESS, static_cast<WPARAM>(value), 0);
        else console.Progress(value);
        engine.m_nProgress = value;
      }
    }
  }
  LogWholePk("[info] stop pipe read file!");
  if (hwnd) SendMessage(hwnd, UM_CHILD_ENDED, handle, 0);
  else console.End();
  // A program that closed its output may still finish its work (a flash tool handing it
  // to a process of its own): it is left to run and reaped when it ends, never killed.
  process->Release();
  return (step == TOOL_STEP_RAWPROGRAM && engine.m_nProgress < 90) ? 0 : 1;
}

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

bool HasFailureMark(const std::string& chunk) {
  return qm::ToUpperAscii(chunk).find("FAIL") != std::string::npos;
}

void LogWholePk(const std::string& line) {
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  WriteWholePkLog("%s", text.c_str());
}

int CUpdateEngine::RunToolAndWatch(HWND hwnd, std::wstring commandLine, int step) {
  return RunTool(*this, hwnd, commandLine, step, ConsoleLines{true});
}

int CUpdateEngine::RunToolAndWatchCmdLine(HWND hwnd, std::wstring commandLine, int step) {
  return RunTool(*this, hwnd, commandLine, step, ConsoleLines{false});
}
