// The FOTA update (workflow mode 2): the delta package goes to the module over its AT
// port, the module applies it and reboots, and the firmware version must have changed.
// One run serves both front ends; a reporter carries their differences.
#pragma once
class ComThread_Process;
struct WorkflowRun;

// Thread function of mode 2: reports through the run's reporter (the window's form).
void FoatUpdate(ComThread_Process* link, const WorkflowRun& run);

// Console twin: runs on the calling thread, whose id must be the run's owner thread
// (the serial replies are posted to it), and prints its steps. 1 success, -1 failure.
int FoatUpdateForCmdLine(ComThread_Process* link, const WorkflowRun& run);
