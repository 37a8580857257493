// Manual NV backup (mode 3), NV restore (mode 4) and Sahara reset (mode 5): each brings
// the module from the chosen port into download mode, waits for its QDLoader port,
// counts down and runs one engine sequence. They report through the run's reporter (the
// window's status lines, banners in "WholePKUpdate.log"); they do not lock the window.
#pragma once

class ComThread_Process;
struct WorkflowRun;

// Thread functions of modes 3, 4 and 5.
void WholePackageUpdate3(ComThread_Process* link, const WorkflowRun& run);
void WholePackageUpdate4(ComThread_Process* link, const WorkflowRun& run);
void WholePackageUpdate5(ComThread_Process* link, const WorkflowRun& run);

// Their common body. It works on the run's inputs (port text, programmer and NV file)
// and ends as every run does (EndWorkflowRun). The result is -1 until the engine
// sequence ran, then the sequence's DownloadError code.
int RunManualWorkflow(ComThread_Process* link, int mode, const WorkflowRun& run);

// The question a manual backup asks, before the switch, when no NVRESERVE setting names
// a partition.
constexpr const wchar_t* NV_NO_SECTIONS_QUESTION =
    L"No backup sections in ATSettings.ini file. Do want to continue(Yes or No)?";
constexpr const wchar_t* NV_NO_SECTIONS_CAPTION = L"Notice";

// Status line of a failed manual restore.
constexpr const char* MANUAL_RESTORE_FAILED_TEXT = "Manual restore NV fail!!!";
