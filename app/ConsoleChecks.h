// The console's checks before an update: the parameters, and conflicting serial tools.
#pragma once
#include <string>

namespace qm::console {

// 1 when mode, file and platform go together; otherwise prints the reason, shows it in
// a message box and returns -1.
int CheckParams(int mode, const std::wstring& file, int& platform);

enum ConflictingTool { kToolQpstServer = 1, kToolSscom = 2 };

// Warns (printed and boxed) when the serial tool of that kind runs. Returns 1 always:
// the run goes on after a warning.
int WarnIfProcessRunningCmdLine(int kind);

}  // namespace qm::console
