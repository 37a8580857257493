/*
 * Keeps a registry of live Window objects so that a handle can be checked before use; each window
 * belongs to the thread that constructed it. PostMessage and SendMessage check a handle against
 * this registry and route through the thread queues. RecordingWindow runs an Impl window on its
 * own thread, which pumps messages and stores each one as a Record under a mutex. Other threads
 * can read, wait on and clear the records, and set the value that HandleMessage returns.
 */
#include "platform/core/Window.h"

#include "platform/core/WindowRegistry.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <map>
#include <set>

namespace qm {
namespace {
std::mutex g_windowsMutex;
std::set<const Window*>& Windows() {
  // Never destroyed: windows on detached threads may still unregister during exit.
  static auto* windows = new std::set<const Window*>;
  return *windows;
}
}  // namespace

// The constructing thread owns the window: its sends are direct calls, and posts go to its queue.
Window::Window() : m_owner(GetCurrentThreadId()) {
  std::lock_guard<std::mutex> lock(g_windowsMutex);
  Windows().insert(this);
}

Window::~Window() {
  std::lock_guard<std::mutex> lock(g_windowsMutex);
  Windows().erase(this);
}

bool IsWindow(HWND hwnd) {
  if (!hwnd) return false;
  std::lock_guard<std::mutex> lock(g_windowsMutex);
  // Only the address is compared, so a new window at a destroyed one's address counts as live.
  return Windows().count(hwnd) != 0;
}

// ---- RecordingWindow ----

class RecordingWindow::Impl : public Window {
public:
  explicit Impl(TakeText takeText) : m_takeText(std::move(takeText)) {}

  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The text is taken before locking, so takeText runs without holding the mutex.
    Record record{msg, wParam, lParam, m_takeText ? m_takeText(msg, wParam, lParam) : std::string()};
    std::lock_guard<std::mutex> lock(mutex);
    records.push_back(std::move(record));
    cv.notify_all();
    // Every message gets the value last given to SetResult, 0 until then.
    return result;
  }

  TakeText m_takeText;
  mutable std::mutex mutex;
  mutable std::condition_variable cv;
  std::vector<Record> records;
  LRESULT result = 0;
};

struct RecordingWindow::Thread {
  std::mutex mutex;
  std::condition_variable cv;
  RecordingWindow::Impl* window = nullptr;
  bool stop = false;
  bool ended = false;
};

// The window lives on a thread of its own that does nothing but pump its queue.
RecordingWindow::RecordingWindow(TakeText takeText)
    : m_thread(std::make_shared<Thread>()), m_impl(nullptr) {
  auto state = m_thread;
  StartThread(
      [state, takeText = std::move(takeText)] {
        {
          // The window lives on this thread's stack; its address is published through state.
          Impl window(takeText);
          {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->window = &window;
          }
          state->cv.notify_all();
          for (;;) {
            {
              std::lock_guard<std::mutex> lock(state->mutex);
              if (state->stop) break;
            }
            // Waits in 20 ms slices so the stop flag is rechecked even when no message comes.
            WaitMessageRealMs(20);
            PumpPendingMessages();
          }
          // Handles what was queued before the stop was seen.
          PumpPendingMessages();
        }  // the window is unregistered before the owner hears that it ended
        std::lock_guard<std::mutex> lock(state->mutex);
        state->window = nullptr;
        state->ended = true;
        state->cv.notify_all();
      },
      nullptr);
  std::unique_lock<std::mutex> lock(state->mutex);
  // Blocks until the window exists, so Handle is usable once the constructor returns.
  state->cv.wait(lock, [&] { return state->window != nullptr; });
  m_impl = state->window;
}

RecordingWindow::~RecordingWindow() {
  auto state = m_thread;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->stop = true;
  }
  // WM_NULL wakes the pump at once instead of at the end of a 20 ms slice.
  PostMessage(m_impl, WM_NULL, 0, 0);
  std::unique_lock<std::mutex> lock(state->mutex);
  state->cv.wait(lock, [&] { return state->ended; });
}

HWND RecordingWindow::Handle() const { return m_impl; }

std::vector<RecordingWindow::Record> RecordingWindow::Records() const {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  return m_impl->records;
}

std::vector<RecordingWindow::Record> RecordingWindow::RecordsOf(UINT message) const {
  std::vector<Record> out;
  // Filters a copy taken under the lock.
  for (auto& r : Records())
    if (r.message == message) out.push_back(r);
  return out;
}

bool RecordingWindow::WaitFor(UINT message, int count, int realMs) const {
  return WaitUntil([&](const std::vector<Record>& records) {
    int n = 0;
    for (auto& r : records)
      if (r.message == message) ++n;
    return n >= count;
  }, realMs);
}

bool RecordingWindow::WaitUntil(const std::function<bool(const std::vector<Record>&)>& done, int realMs) const {
  std::unique_lock<std::mutex> lock(m_impl->mutex);
  // The predicate runs with the mutex held on every wake, so it must not call Records or other
  // locking members. The result is false when time runs out first.
  return m_impl->cv.wait_for(lock, std::chrono::milliseconds(realMs), [&] { return done(m_impl->records); });
}

void RecordingWindow::SetResult(LRESULT result) {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->result = result;
}

void RecordingWindow::Clear() {
  std::lock_guard<std::mutex> lock(m_impl->mutex);
  m_impl->records.clear();
}

}  // namespace qm

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!qm::IsWindow(hwnd)) return FALSE;
  // A window destroyed after this check still gets the message queued; DispatchMessage then drops
  // it.
  return qm::detail::Post(hwnd->OwnerThread(), MSG{hwnd, msg, wParam, lParam}) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Sending to a handle that is not a live window gives 0.
  if (!qm::IsWindow(hwnd)) return 0;
  return qm::detail::Send(hwnd, msg, wParam, lParam);
}
