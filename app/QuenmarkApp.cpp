#include "app/QuenmarkApp.h"

#include "app/QuenmarkDlg.h"
#include "engine/EngineWorkflows.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/StopSignals.h"

int CQuenmarkApp::InitInstance(const std::vector<std::string>& arguments) {
  // Held for the life of the process.
  if (!qm::AcquireInstanceLock(kInstanceLockName)) return EXIT_ALREADY_RUNNING;
  qm::IgnoreWriteSignals();
  return RunDialog(arguments);
}

int CQuenmarkApp::RunDialog(const std::vector<std::string>& arguments) {
  RegisterEngineWorkflows();
  CQuenmarkDlg dialog(arguments);
  return dialog.DoModal();
}
