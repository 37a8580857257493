#include "engine/EngineWorkflows.h"

#include "device/ComThreadProcess.h"
#include "engine/FotaWorkflow.h"
#include "engine/ManualNv.h"
#include "engine/WholePackage.h"

void RegisterEngineWorkflows() {
  ComThread_Process::RegisterWorkflow(1, &WholePackageUpdate);
  ComThread_Process::RegisterWorkflow(2, &FoatUpdate);
  ComThread_Process::RegisterWorkflow(3, &WholePackageUpdate3);
  ComThread_Process::RegisterWorkflow(4, &WholePackageUpdate4);
  ComThread_Process::RegisterWorkflow(5, &WholePackageUpdate5);
}
