/*
 * Starts and tracks the workflow runs of the serial link object and opens its port. Thread
 * functions sit in a per-mode registry under g_registryLock; StartWorkflow looks one up, fills
 * that mode's slot and starts the worker under m_startLock. The worker's ClearSlot at its end
 * frees every mode for the next start. A mode must be registered before it can start.
 */
#include "device/ComThreadProcess.h"

#include "device/SharedTypes.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Threads.h"
#include "platform/core/Window.h"

#include <atomic>

namespace {

std::mutex g_registryLock;
WorkflowThreadFunction g_workflows[ComThread_Process::MODE_COUNT] = {};
// Starts at 1 and only grows, so every started run gets a non-zero busy mark, distinct from
// earlier ones until the counter wraps.
std::atomic<std::uintptr_t> g_nextThreadMark{1};

}  // namespace

// ---- arrived ports ----

void PortNameList::Append(const std::wstring& name) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_list.push_back(PortArrival{name});
}

void PortNameList::CopyTo(std::list<PortArrival>& out) const {
  std::lock_guard<std::mutex> lock(m_lock);
  out.insert(out.end(), m_list.begin(), m_list.end());
}

// The records are destroyed when `old` leaves scope, after the lock has been released.
void PortNameList::Clear() {
  std::list<PortArrival> old;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    old.swap(m_list);
  }
}

bool PortNameList::IsEmpty() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_list.empty();
}

// ---- the link object ----

ComThread_Process::ComThread_Process() { m_Port.ClosePort(); }

ComThread_Process::~ComThread_Process() = default;

ComThread_Process* ComThread_Process::GetInstance() {
  // Built once (thread-safe), never destroyed: workers may still use it at exit.
  static ComThread_Process* instance = new ComThread_Process();
  return instance;
}

void ComThread_Process::RegisterWorkflow(int mode, WorkflowThreadFunction fn) {
  // Modes 1 to 5 map to entries 0 to 4; any other mode is ignored.
  if (mode < 1 || mode > MODE_COUNT) return;
  std::lock_guard<std::mutex> lock(g_registryLock);
  g_workflows[mode - 1] = fn;
}

bool ComThread_Process::StartWorkflow(WorkflowRun run, int mode) {
  if (mode < 1 || mode > MODE_COUNT) return false;
  std::lock_guard<std::mutex> start(m_startLock);
  if (AnyRunBusy()) return false;
  WorkflowThreadFunction fn;
  {
    std::lock_guard<std::mutex> lock(g_registryLock);
    fn = g_workflows[mode - 1];
  }
  if (!fn) return false;
  ThreadSlot& slot = m_threadSlots[mode - 1];
  DWORD threadId = 0;
  // The run moves into a shared pointer that the thread's closure captures, so it lives as long as
  // the worker, after this call has returned.
  auto handed = std::make_shared<WorkflowRun>(std::move(run));
  // The slot and the run are complete before the worker runs: publish fills them on this thread.
  return qm::StartThread([this, fn, handed] { fn(this, *handed); }, &threadId, [&](DWORD id) {
    // The run's owner thread becomes the worker's id; the busy mark is set after the slot's thread
    // id.
    handed->ownerThreadId = id;
    slot.threadId = id;
    slot.hThread = g_nextThreadMark++;
  });
}

bool ComThread_Process::AnyRunBusy() const {
  for (int mode = 1; mode <= MODE_COUNT; ++mode) {
    if (IsBusy(mode)) return true;
  }
  return false;
}

void ComThread_Process::ClearSlot(int mode) {
  if (mode < 1 || mode > MODE_COUNT) return;
  ThreadSlot& slot = m_threadSlots[mode - 1];
  slot.threadId = 0;
  slot.hThread = 0;  // last: the mode is free once the rest is
}

// ---- free helpers ----

namespace {
// The line settings every port is opened with.
constexpr UINT LINE_BAUD = 115200;
constexpr UINT LINE_DATA_BITS = 8;
constexpr UINT LINE_STOP_BITS = 1;
constexpr UINT LINE_WRITE_BUFFER_BYTES = 512;
constexpr DWORD LINE_TIMEOUT_MS = 1000;  // each of the read and write timeouts
}  // namespace

int OpenPort(int comNumber, DWORD* ownerThreadId, CSerialPort* port) {
  // Null arguments give -1 without a message box.
  if (!port || !ownerThreadId) return -1;
  if (!port->InitPortEX(*ownerThreadId, static_cast<UINT>(comNumber), LINE_BAUD, 'N', LINE_DATA_BITS, LINE_STOP_BITS,
                        EV_RXCHAR | EV_CTS, LINE_WRITE_BUFFER_BYTES, LINE_TIMEOUT_MS, LINE_TIMEOUT_MS, LINE_TIMEOUT_MS,
                        LINE_TIMEOUT_MS, LINE_TIMEOUT_MS)) {
    MessageBox(nullptr, L"Serial port open failed!", L"", MB_OK);
    return -1;
  }
  if (!port->StartCommThread()) {
    MessageBox(nullptr, L"Serial port listen failed!", L"", MB_OK);
    return -1;
  }
  return 1;
}
