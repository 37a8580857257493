/*
 * Emulates per-thread message queues: a global registry maps each thread id to a ThreadQueue
 * holding posted messages and calls sent from other threads. Posting appends to the queue and
 * wakes the owner through its condition variable and optional hook. Sending to a window on another
 * thread queues a SentCall and blocks the sender, which serves calls sent to its own queue
 * meanwhile, until the owner runs the call inside PeekMessage or a wait. Ids are given lazily by
 * GetCurrentThreadId or up front by StartThread, and ReleaseThreadQueue removes a queue from the
 * registry.
 */
#include "platform/core/Threads.h"

#include "platform/core/Clock.h"
#include "platform/core/Window.h"
#include "platform/core/WindowRegistry.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace qm::detail {

// Shared by sender and owner; result and done are written and read only under g_sentMutex.
struct SentCall {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
};

struct ThreadQueue {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentCall>> sent;
  std::function<void()> wakeHook;
};

namespace {

std::mutex g_registryMutex;
std::map<DWORD, std::shared_ptr<ThreadQueue>>& Registry() {
  // Never destroyed: detached threads may still release their queue during exit.
  static auto* registry = new std::map<DWORD, std::shared_ptr<ThreadQueue>>;
  return *registry;
}
// Each Register takes the next number; a t_threadId of 0 means the thread has no id yet.
std::atomic<DWORD> g_nextId{1000};
thread_local DWORD t_threadId = 0;

// Completion of sent calls: one condition for all senders keeps it simple. Never
// destroyed, like the registry: a detached thread that ends while the process exits
// still signals it.
std::mutex& g_sentMutex = *new std::mutex;
std::condition_variable& g_sentCv = *new std::condition_variable;

DWORD Register() {
  DWORD id = g_nextId++;
  std::lock_guard<std::mutex> lock(g_registryMutex);
  Registry()[id] = std::make_shared<ThreadQueue>();
  return id;
}

}  // namespace

std::shared_ptr<ThreadQueue> FindQueue(DWORD id) {
  std::lock_guard<std::mutex> lock(g_registryMutex);
  auto it = Registry().find(id);
  return it == Registry().end() ? nullptr : it->second;
}

std::shared_ptr<ThreadQueue> OwnQueue() { return FindQueue(GetCurrentThreadId()); }

void Wake(ThreadQueue& q) {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    // The hook is copied under the lock but called outside it, so it may post or take this queue's
    // lock without deadlocking.
    hook = q.wakeHook;
  }
  q.cv.notify_all();
  if (hook) hook();
}

bool Post(DWORD threadId, const MSG& msg) {
  auto q = FindQueue(threadId);
  if (!q) return false;
  {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->posted.push_back(msg);
  }
  Wake(*q);
  return true;
}

// Runs the calls that other threads sent to windows of the calling thread.
void RunSentCalls(ThreadQueue& q) {
  for (;;) {
    std::shared_ptr<SentCall> call;
    {
      std::lock_guard<std::mutex> lock(q.mutex);
      // The lock is dropped before HandleMessage, so a handler may post or send to this same
      // thread.
      if (q.sent.empty()) return;
      call = q.sent.front();
      q.sent.pop_front();
    }
    LRESULT result = 0;
    // A window destroyed since the send answers 0.
    if (IsWindow(call->hwnd)) result = call->hwnd->HandleMessage(call->message, call->wParam, call->lParam);
    {
      std::lock_guard<std::mutex> lock(g_sentMutex);
      call->result = result;
      call->done = true;
    }
    g_sentCv.notify_all();
  }
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DWORD owner = hwnd->OwnerThread();
  // A send from the owning thread is a plain call, never queued.
  if (owner == GetCurrentThreadId()) return hwnd->HandleMessage(msg, wParam, lParam);
  auto target = FindQueue(owner);
  if (!target) return 0;
  auto call = std::make_shared<SentCall>(SentCall{hwnd, msg, wParam, lParam});
  {
    std::lock_guard<std::mutex> lock(target->mutex);
    target->sent.push_back(call);
  }
  Wake(*target);
  auto own = OwnQueue();
  std::unique_lock<std::mutex> lock(g_sentMutex);
  while (!call->done) {
    // A window of ours may be sent to meanwhile: serve it, or two senders wait on each other.
    lock.unlock();
    if (own) RunSentCalls(*own);
    // Stop waiting once the owner has released its queue or the window is gone. The answer is then
    // 0, unless the call finished just before.
    if (!FindQueue(owner) || !IsWindow(hwnd)) {
      lock.lock();
      if (!call->done) return 0;
      break;
    }
    lock.lock();
    // Waits in 5 ms slices because every completion shares one condition variable, and the loop
    // must also recheck its own queue and the owner.
    g_sentCv.wait_for(lock, std::chrono::milliseconds(5), [&] { return call->done; });
  }
  return call->result;
}

}  // namespace qm::detail

using namespace qm::detail;

DWORD GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = Register();
  return t_threadId;
}

BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Post(threadId, MSG{nullptr, msg, wParam, lParam}) ? TRUE : FALSE;
}

BOOL PeekMessage(MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg, UINT removeFlag) {
  auto q = OwnQueue();
  if (!q) return FALSE;
  RunSentCalls(*q);
  std::lock_guard<std::mutex> lock(q->mutex);
  for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
    // Both bounds 0 accept any message; otherwise the range is inclusive, so WM_TIMER, WM_TIMER
    // takes only timers.
    bool inRange = (minMsg == 0 && maxMsg == 0) || (it->message >= minMsg && it->message <= maxMsg);
    if (!inRange || (hwnd && it->hwnd != hwnd)) continue;
    if (out) *out = *it;
    // The erase invalidates it, but the function returns at once.
    if (removeFlag & PM_REMOVE) q->posted.erase(it);
    return TRUE;
  }
  return FALSE;
}

bool WaitMessageRealMs(int realMs) {
  auto q = OwnQueue();
  if (!q) return false;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  for (;;) {
    RunSentCalls(*q);
    std::unique_lock<std::mutex> lock(q->mutex);
    if (!q->posted.empty()) return true;
    // A call sent after RunSentCalls is run on the next pass rather than slept through.
    if (!q->sent.empty()) continue;
    // On timeout, calls that arrived at the last moment are still run; only a posted message makes
    // the result true.
    if (q->cv.wait_until(lock, until) == std::cv_status::timeout) {
      bool has = !q->posted.empty();
      lock.unlock();
      RunSentCalls(*q);
      return has;
    }
  }
}

bool WaitMessageFor(DWORD clockMs) {
  if (qm::IsManualClock()) {
    auto q = OwnQueue();
    if (!q) return false;
    RunSentCalls(*q);
    std::lock_guard<std::mutex> lock(q->mutex);
    if (!q->posted.empty()) return true;
    // With a manual clock nothing blocks: when the queue is empty the clock moves on by the whole
    // wait instead.
    qm::AdvanceClock(clockMs);
    return false;
  }
  return WaitMessageRealMs(static_cast<int>(qm::RealMsFor(clockMs)));
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd || !qm::IsWindow(msg->hwnd)) return 0;
  return msg->hwnd->HandleMessage(msg->message, msg->wParam, msg->lParam);
}

int PumpPendingMessages(const std::function<void(const MSG&)>& onThreadMessage) {
  int handled = 0;
  MSG msg;
  // Messages that handlers post to this thread are taken in the same loop and counted.
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ++handled;
    if (msg.hwnd) {
      DispatchMessage(&msg);
    } else if (onThreadMessage) {
      onThreadMessage(msg);
    }
  }
  return handled;
}

namespace qm {

bool StartThread(std::function<void()> body, DWORD* threadId,
                 const std::function<void(DWORD)>& publish) {
  // Registered before the thread runs, so posts to the id succeed at once and wait in the queue.
  DWORD id = Register();
  auto gate = std::make_shared<std::promise<void>>();
  std::shared_future<void> opened = gate->get_future().share();
  try {
    std::thread([id, opened, body = std::move(body)] {
      t_threadId = id;
      // The body waits until publish has run and *threadId is written.
      opened.wait();
      body();
      ReleaseThreadQueue();
    }).detach();
  } catch (...) {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Registry().erase(id);
    return false;
  }
  if (threadId) *threadId = id;
  if (publish) publish(id);
  gate->set_value();
  return true;
}

void SetQueueWakeHook(std::function<void()> hook) {
  auto q = OwnQueue();
  std::lock_guard<std::mutex> lock(q->mutex);
  q->wakeHook = std::move(hook);
}

void ReleaseThreadQueue() {
  if (t_threadId == 0) return;
  std::shared_ptr<ThreadQueue> q;
  {
    std::lock_guard<std::mutex> lock(g_registryMutex);
    auto it = Registry().find(t_threadId);
    if (it == Registry().end()) return;
    q = it->second;
    // The queue object lives on while senders hold it. t_threadId is kept, so this thread's id
    // stays the same but now has no queue.
    Registry().erase(it);
  }
  // Senders still waiting on us give up with 0.
  g_sentCv.notify_all();
}

}  // namespace qm
