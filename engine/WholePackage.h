// The whole-package update (workflow mode 1): from the module's normal, Diagnostics or
// QDLoader port into download mode, the download, and the module's return.
#pragma once
#include "platform/core/Types.h"

#include <string>

class ComThread_Process;
struct WorkflowRun;

// Thread function of mode 1; reports through the run's reporter (the window's form).
void WholePackageUpdate(ComThread_Process* link, const WorkflowRun& run);

// Console twin, on the calling thread (which receives the serial replies); prints its
// steps. 0 success, -1 a failure before the download or after a good one (the module
// silent, the NV items not written back), 556 the module did not come back, otherwise the
// download's error code.
int WholePackageUpdateForCmdLine(ComThread_Process* link, const WorkflowRun& run);

// Failure code of a module that did not come back after the download.
constexpr int WHOLE_PACKAGE_NO_RETURN = 556;

// The module's model as cut out of its model reply: after the first ':', before the
// next ',', between the first pair of double quotes; upper-cased ("" when none).
std::string ModelTextFromReply(const std::string& reply);
