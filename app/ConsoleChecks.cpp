/*
 * Turns the shared start checks into console output: each refusal or warning is printed on
 * standard output and flushed, and most are also shown in a message box. CheckParams maps the
 * console mode to an update kind, then asks FirstFailedInputCheck for the first check that fails
 * on the console.
 */
#include "app/ConsoleChecks.h"

#include "app/CommandLine.h"
#include "app/ConsoleText.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Text.h"

#include <cstdio>

namespace qm::console {
namespace {

// Modes 1 and 2 are both whole-package updates, because the erase-all difference does not matter
// to the input checks. Any other number, such as 7, becomes Unknown and fails the download-type
// check.
UpdateKind KindOfMode(ConsoleMode mode) {
  if (mode == ConsoleMode::WholePackage || mode == ConsoleMode::WholePackageEraseAll) return UpdateKind::WholePackage;
  return mode == ConsoleMode::Fota ? UpdateKind::Fota : UpdateKind::Unknown;
}

}  // namespace

int CheckParams(int mode, const std::wstring& file, int& platform) {
  UpdateInputs inputs;
  inputs.platform = platform;
  inputs.kind = KindOfMode(static_cast<ConsoleMode>(mode));
  inputs.filePath = file;
  const InputCheck* failed = FirstFailedInputCheck(inputs, FrontEnd::Console);
  if (!failed) return 1;
  std::fputs(failed->consoleLine, stdout);
  std::fflush(stdout);
  MessageBox(nullptr, failed->consoleBox, L"", MB_OK);
  return -1;
}

void RefuseBeforeStart(const std::string& fault) {
  std::fputs(("[Error]---->: " + fault + "!!! \n").c_str(), stdout);
  std::fflush(stdout);
  MessageBox(nullptr, Utf8ToWide(fault), L"", MB_OK);
}

void PrintRefusal(const std::string& tag, const std::string& text) {
  std::fputs((tag + text + " \n").c_str(), stdout);
  std::fflush(stdout);
  TellOnStandardError(text);
}

int WarnIfProcessRunningCmdLine(int kind) {
  if (const ToolWarning* warning = RunningToolWarning(kind)) {
    std::fputs(Separator().c_str(), stdout);
    std::fputs(warning->consoleLine, stdout);
    std::fflush(stdout);
    MessageBox(nullptr, warning->consoleBox, L"", MB_OK);
  }
  return 1;
}

}  // namespace qm::console
