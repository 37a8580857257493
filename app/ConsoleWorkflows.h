// The console's calls of the engine's console twins of the whole-package and FOTA
// workflows. Both run on the calling thread, which receives the serial replies.
#pragma once

class ComThread_Process;
struct WorkflowRun;

namespace qm::console {

// True when the update did what was asked.
bool RunWholePackageUpdate(ComThread_Process* link, const WorkflowRun& run);
bool RunFotaUpdate(ComThread_Process* link, const WorkflowRun& run);

}  // namespace qm::console
