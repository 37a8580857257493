#include "app/ConsoleWorkflows.h"

#include "engine/FotaWorkflow.h"
#include "engine/WholePackage.h"

#include <cstdint>

namespace qm::console {

bool RunWholePackageUpdate(ComThread_Process* link, int platform, DWORD ownerThreadId,
                           const std::wstring& portName, const std::wstring& firmwareFile,
                           void* threadHandle) {
  return WholePackageUpdateForCmdLine(link, platform, ownerThreadId, portName, firmwareFile,
                                      threadHandle, nullptr) == 0;
}

bool RunFotaUpdate(ComThread_Process* link, int platform, DWORD ownerThreadId, void* threadHandle) {
  return FoatUpdateForCmdLine(link, platform, ownerThreadId,
                              reinterpret_cast<std::uintptr_t>(threadHandle), nullptr) == 1;
}

}  // namespace qm::console
