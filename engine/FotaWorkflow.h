// The FOTA update (workflow mode 2): the delta package goes to the module over its AT
// port, the module applies it and reboots, and the firmware version must have changed.
// One run serves both front ends; a reporter carries their differences.
#pragma once
#include "platform/core/Types.h"

#include <cstdint>
#include <string>

class ComThread_Process;

// Thread function of mode 2 (GUI): reports to the window of the FOTA slot.
void FoatUpdate(ComThread_Process* link);

// Console twin: runs on the calling thread, whose id must be `ownerThreadId` (the
// serial replies are posted to it), and prints its steps. 1 success, -1 failure.
int FoatUpdateForCmdLine(ComThread_Process* link, int platform, DWORD ownerThreadId,
                         std::uintptr_t threadHandle, HWND hwnd);

// Stores the diff file's path in the serial link's fixed 512-byte field. A path that
// does not fit (511 bytes at most) is refused, not cut: -1 and the field is emptied.
int SetFotaFilePath(ComThread_Process* link, const std::string& path);
constexpr const char* kFotaPathTooLongText = "Diff package path is too long (at most 511 bytes)!";
