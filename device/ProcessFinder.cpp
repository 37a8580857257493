/*
 * Converts the name to UTF-8 for the platform process lookup.
 */
#include "device/ProcessFinder.h"

#include "platform/core/Process.h"
#include "platform/core/Text.h"

int FindProcessByName(const std::wstring& name) { return qm::FindProcessIdByName(qm::WideToUtf8(name)); }
