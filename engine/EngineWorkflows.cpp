#include "engine/EngineWorkflows.h"

#include "device/ComThreadProcess.h"
#include "engine/FotaWorkflow.h"
#include "engine/WholePackage.h"

void RegisterEngineWorkflows() {
  ComThread_Process::RegisterWorkflow(1, &WholePackageUpdate);
  ComThread_Process::RegisterWorkflow(2, &FoatUpdate);
  // mode 3: WholePackageUpdate3
  // mode 4: WholePackageUpdate4
  // mode 5: WholePackageUpdate5
}
