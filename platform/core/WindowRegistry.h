// Internal: the set of live windows and the message plumbing behind post and send.
#pragma once
#include "platform/core/Threads.h"

namespace qm::detail {
bool Post(DWORD threadId, const MSG& msg);
LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
}  // namespace qm::detail
