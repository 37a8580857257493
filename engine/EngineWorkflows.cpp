#include "engine/EngineWorkflows.h"

#include "device/ComThreadProcess.h"
#include "engine/FotaWorkflow.h"
#include "engine/ManualNv.h"
#include "engine/WholePackage.h"
#include "platform/core/Threads.h"

void RegisterEngineWorkflows() {
  ComThread_Process::RegisterWorkflow(1, &WholePackageUpdate);
  ComThread_Process::RegisterWorkflow(2, &FoatUpdate);
  ComThread_Process::RegisterWorkflow(3, &WholePackageUpdate3);
  ComThread_Process::RegisterWorkflow(4, &WholePackageUpdate4);
  ComThread_Process::RegisterWorkflow(5, &WholePackageUpdate5);
}

void EndWorkflowRun(ComThread_Process* link, int mode) {
  MSG msg;
  while (PeekMessage(&msg, nullptr, WM_COMM_ERR_DETECTED, WM_COMM_RXTEXT, PM_REMOVE)) {
    FreeCommMessage(msg.message, msg.wParam, msg.lParam);
  }
  link->ClearSlot(mode);
}
