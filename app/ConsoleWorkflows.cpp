/*
 * Turn the engine's console results into true on success: the whole-package workflow reports
 * success as 0, the FOTA workflow as 1.
 */
#include "app/ConsoleWorkflows.h"

#include "engine/FotaWorkflow.h"
#include "engine/WholePackage.h"

namespace qm::console {

bool RunWholePackageUpdate(ComThread_Process* link, const WorkflowRun& run) {
  return WholePackageUpdateForCmdLine(link, run) == 0;
}

bool RunFotaUpdate(ComThread_Process* link, const WorkflowRun& run) { return FoatUpdateForCmdLine(link, run) == 1; }

}  // namespace qm::console
