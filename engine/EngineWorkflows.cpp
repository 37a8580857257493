/*
 * Binds each workflow mode to its thread function in the link object's registry, and ends a run by
 * draining the calling thread's queued serial messages before emptying the mode's slot.
 */
#include "engine/EngineWorkflows.h"

#include "device/ComThreadProcess.h"
#include "device/SharedTypes.h"
#include "engine/FotaWorkflow.h"
#include "engine/ManualNv.h"
#include "engine/WholePackage.h"
#include "platform/core/Threads.h"

void RegisterEngineWorkflows() {
  ComThread_Process::RegisterWorkflow(MODE_WHOLE_PACKAGE, &WholePackageUpdate);
  ComThread_Process::RegisterWorkflow(MODE_FOAT, &FoatUpdate);
  ComThread_Process::RegisterWorkflow(MODE_NV_BACKUP, &WholePackageUpdate3);
  ComThread_Process::RegisterWorkflow(MODE_NV_RESTORE, &WholePackageUpdate4);
  ComThread_Process::RegisterWorkflow(MODE_SAHARA_RESET, &WholePackageUpdate5);
}

void EndWorkflowRun(ComThread_Process* link, int mode) {
  MSG msg;
  // Only messages from WM_COMM_ERR_DETECTED through WM_COMM_RXTEXT are removed. Each one's
  // parameters are handed to FreeCommMessage.
  while (PeekMessage(&msg, nullptr, WM_COMM_ERR_DETECTED, WM_COMM_RXTEXT, PM_REMOVE)) {
    FreeCommMessage(msg.message, msg.wParam, msg.lParam);
  }
  link->ClearSlot(mode);
}
