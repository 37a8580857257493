// Runs as the front ends hand them over, for tests that start workflows.
#pragma once
#include "device/Reporter.h"
#include "device/WorkflowRun.h"
#include "platform/core/Threads.h"

#include <memory>
#include <utility>

namespace qmtest {

// As the main window starts it: the window's reporter for `window`, logging into `log`;
// StartWorkflow fills in the owner thread.
inline WorkflowRun WindowRun(RunInputs inputs, HWND window, LogTarget log) {
  WorkflowRun run;
  run.inputs = std::move(inputs);
  run.report = std::make_shared<WindowReporter>(window, log);
  return run;
}

// As the console runs it: on the calling thread, with the console's reporter.
inline WorkflowRun ConsoleRun(RunInputs inputs, LogTarget log) {
  WorkflowRun run;
  run.inputs = std::move(inputs);
  run.ownerThreadId = GetCurrentThreadId();
  run.report = std::make_shared<ConsoleReporter>(log);
  return run;
}

}  // namespace qmtest
