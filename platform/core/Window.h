// Windows as message targets. A window belongs to the thread that created it; posts
// to it go through that thread's queue, sends run on that thread while the sender waits.
#pragma once
#include "Threads.h"
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qm {

class Window {
public:
  Window();  // owned by the calling thread
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  virtual LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;

  DWORD OwnerThread() const { return m_owner; }

private:
  DWORD m_owner;
};

// True while `hwnd` names a live window.
bool IsWindow(HWND hwnd);

// A window without a screen that runs on a thread of its own and records every
// message it receives; for tests and for runs without a display. `takeText` turns the
// parameters of a message into a text to keep (and frees what the sender handed over);
// return an empty text for messages that carry none.
class RecordingWindow {
public:
  struct Record {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string text;
  };
  using TakeText = std::function<std::string(UINT, WPARAM, LPARAM)>;

  explicit RecordingWindow(TakeText takeText = {});
  ~RecordingWindow();

  HWND Handle() const;
  std::vector<Record> Records() const;
  std::vector<Record> RecordsOf(UINT message) const;
  // Waits (in real milliseconds) until a message with that number has arrived `count` times.
  bool WaitFor(UINT message, int count = 1, int realMs = 30000) const;
  // Waits (in real milliseconds) until `done` holds for the records so far; it is asked
  // again as each message arrives.
  bool WaitUntil(const std::function<bool(const std::vector<Record>&)>& done, int realMs = 30000) const;
  // Answer that the window gives to sent messages (default 0).
  void SetResult(LRESULT result);
  void Clear();

  class Impl;

private:
  struct Thread;
  std::shared_ptr<Thread> m_thread;
  Impl* m_impl;
};

}  // namespace qm

// Posts a message to a window's thread queue. False for a null or dead window.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the window's HandleMessage on its own thread and waits for it; 0 for a null or dead window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
