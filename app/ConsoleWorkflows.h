// The console's calls of the engine's console twins of the whole-package and FOTA
// workflows. Both run on the calling thread, which receives the serial replies.
#pragma once
#include "platform/core/Types.h"

#include <string>

class ComThread_Process;

namespace qm::console {

// True when the update did what was asked.
bool RunWholePackageUpdate(ComThread_Process* link, int platform, DWORD ownerThreadId,
                           const std::wstring& portName, const std::wstring& firmwareFile,
                           void* threadHandle);
// The diff file must already be in the link's FOTA fields.
bool RunFotaUpdate(ComThread_Process* link, int platform, DWORD ownerThreadId, void* threadHandle);

}  // namespace qm::console
