// Threads with ids and a message queue each, in the manner the workflows expect:
// post from any thread, take on the owning thread.
#pragma once
#include "Types.h"
#include <functional>

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_USER = 0x0400;

// Id of the calling thread; the first call gives the thread its id and its queue.
DWORD GetCurrentThreadId();

// Posts a thread message (hwnd null). False when no thread has that id (any more).
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);

// Takes (PM_REMOVE) or looks at the first message of the calling thread's queue whose
// number lies in [minMsg, maxMsg] (both 0: any). Window messages taken here are not
// dispatched; use DispatchMessage. Messages sent to a window of this thread by
// another thread are run before looking.
BOOL PeekMessage(MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg, UINT removeFlag);

// Blocks until the calling thread's queue holds a message or `clockMs` clock
// milliseconds pass (a manual clock is advanced by the full amount when nothing
// is there). True when a message is there. Runs sent messages meanwhile.
bool WaitMessageFor(DWORD clockMs);

// The same wait in real milliseconds, whatever the clock (for event loops).
bool WaitMessageRealMs(int realMs);

// Hands a window message to its window's HandleMessage; thread messages are ignored.
LRESULT DispatchMessage(const MSG* msg);

// Runs every message in the calling thread's queue: window messages are dispatched,
// thread messages handed to `onThreadMessage` (or dropped when it is empty).
// Returns the number of messages handled.
int PumpPendingMessages(const std::function<void(const MSG&)>& onThreadMessage = {});

namespace qm {

// Starts a detached thread that has its id and queue from the start. `publish`, when
// given, runs on the creator with the new id before the body starts, so whatever it
// records is there for the new thread to read. False if the thread cannot start.
bool StartThread(std::function<void()> body, DWORD* threadId,
                 const std::function<void(DWORD)>& publish = {});

// Called from any thread whenever something is put into the queue of `threadId`
// (an event loop that does not block in WaitMessageFor uses it to wake up).
// Installed by the owner thread for itself; an empty function removes it.
void SetQueueWakeHook(std::function<void()> hook);

// Drops the queue of the calling thread (messages still in it are discarded;
// later posts to its id fail). Threads started by StartThread do this at their end.
void ReleaseThreadQueue();

}  // namespace qm
