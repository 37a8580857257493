// Manual NV backup (mode 3), NV restore (mode 4) and Sahara reset (mode 5): each brings
// the module from the chosen port into download mode, waits for its QDLoader port,
// counts down and runs one engine sequence. They report to the window of their slot
// with status lines and banners in "WholePKUpdate.log"; they do not lock the window.
#pragma once

class ComThread_Process;

// Thread functions of modes 3, 4 and 5.
void WholePackageUpdate3(ComThread_Process* link);
void WholePackageUpdate4(ComThread_Process* link);
void WholePackageUpdate5(ComThread_Process* link);

// Their common body. It copies the mode's slot and the inputs (port text, programmer
// and NV file) first, works only on the copies, and ends as every run does
// (EndWorkflowRun). The result is -1 until the engine sequence ran, then the
// sequence's DownloadError code.
int RunManualWorkflow(ComThread_Process* link, int mode);

// Status line of a failed manual restore.
constexpr const char* MANUAL_RESTORE_FAILED_TEXT = "Manual restore NV fail!!!";
