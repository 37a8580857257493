/*
 * Starts the program only after taking the single-instance lock, then registers the engine's
 * workflows and runs the host dialog, whose status becomes the exit status.
 */
#include "app/QuenmarkApp.h"

#include "app/QuenmarkDlg.h"
#include "engine/EngineWorkflows.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/StopSignals.h"

#include <cstdio>

int CQuenmarkApp::InitInstance(const std::vector<std::string>& arguments) {
  // Held for the life of the process; only another holder stops the start.
  const qm::InstanceLock lock = qm::AcquireInstanceLock(kInstanceLockName);
  // Another holder has the lock: return status 3 with no output.
  if (lock.state == qm::InstanceLockState::HeldElsewhere) return EXIT_ALREADY_RUNNING;
  // A lock that cannot be made is reported on standard error, and the start goes on.
  if (lock.state == qm::InstanceLockState::NotMade) {
    std::fprintf(stderr, "Quenmark: the single-instance lock cannot be made (%s); starting without it.\n",
                 lock.failure.c_str());
  }
  qm::IgnoreWriteSignals();
  return RunDialog(arguments);
}

int CQuenmarkApp::RunDialog(const std::vector<std::string>& arguments) {
  RegisterEngineWorkflows();
  CQuenmarkDlg dialog(arguments);
  return dialog.DoModal();
}
