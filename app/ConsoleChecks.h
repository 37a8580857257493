// The console's checks before an update: the parameters, and conflicting serial tools
// (the rows of app/StartChecks.h in the console's words: printed and boxed).
#pragma once
#include "app/StartChecks.h"

#include <string>

namespace qm::console {

// 1 when mode, file and platform go together; otherwise prints the reason, shows it in
// a message box and returns -1.
int CheckParams(int mode, const std::wstring& file, int& platform);

// A refusal found before the module is touched: printed as an error line and shown in a
// message box, both naming what is wrong.
void RefuseBeforeStart(const std::string& fault);

// A refusal the console tells without a box: printed as "<tag><text> ", and on standard
// error as every refusal is.
void PrintRefusal(const std::string& tag, const std::string& text);

using qm::ConflictingTool;
using qm::kToolQpstServer;
using qm::kToolSscom;

// Warns (printed and boxed) when the serial tool of that kind runs. Returns 1 always:
// the run goes on after a warning.
int WarnIfProcessRunningCmdLine(int kind);

}  // namespace qm::console
