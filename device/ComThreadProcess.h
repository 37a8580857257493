// The serial link object: the one serial port, a thread slot per workflow mode, the
// workflow inputs and the list of newly arrived ports; the AT send operations and
// reply waits; the starter of the workflows.
#pragma once
#include "device/Messages.h"
#include "platform/core/Types.h"
#include "platform/serial/SerialPort.h"
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace qm { class PortArrivalWatcher; }
class Reporter;

// A port that the system announced as newly arrived ("COM7").
struct PortArrival {
  std::wstring name;
};

// Arrived ports in arrival order, guarded by its own lock.
class PortNameList {
public:
  void Append(const std::wstring& name);            // at the back, under the lock
  void CopyTo(std::list<PortArrival>& out) const;   // appends a copy of every record
  void Clear();
  bool IsEmpty() const;

private:
  mutable std::mutex m_lock;
  std::list<PortArrival> m_list;
};

// The inputs one run works on. StartWorkflow copies them into the slot before the
// worker starts, so a later start or the end of another run cannot change them.
struct WorkflowInputs {
  std::wstring portName;
  std::wstring fwFile;
  std::wstring nvFile;
  std::string fotaFile;
  int fotaComNumber = 0;
  bool taken = false;  // set by StartWorkflow; console runs use the inputs as they stand
};

// The busy mark of a slot: non-zero while the mode runs. The window thread reads it when
// it starts a run while the slot's worker clears it, so it is atomic: the worker clears
// the rest of the slot first and the mark last (release), and a starter that sees the
// mark free (acquire) sees the whole slot free. Copies of a slot carry its value.
class BusyMark {
public:
  BusyMark(std::uintptr_t value = 0) : m_value(value) {}
  BusyMark(const BusyMark& other) : m_value(other.Get()) {}
  BusyMark& operator=(const BusyMark& other) {
    Set(other.Get());
    return *this;
  }
  BusyMark& operator=(std::uintptr_t value) {
    Set(value);
    return *this;
  }
  operator std::uintptr_t() const { return Get(); }
  std::uintptr_t Get() const { return m_value.load(std::memory_order_acquire); }
  void Set(std::uintptr_t value) { m_value.store(value, std::memory_order_release); }

private:
  std::atomic<std::uintptr_t> m_value;
};

struct ThreadSlot {
  DWORD threadId = 0;
  BusyMark hThread;            // non-zero while the mode runs
  HWND hwnd = nullptr;         // receives the workflow's messages
  int platform = 0;            // PLAT_QUALCOMM or PLAT_MTK
  WorkflowInputs inputs;       // the inputs as they were when the mode was started
};

class ComThread_Process;
using WorkflowThreadFunction = void (*)(ComThread_Process*);

// Log targets of the exchanges: 0 "WholePKUpdate.log", 1 "Quenmark_Foat.log", other values none.
constexpr int LOG_TARGET_WHOLE_PACKAGE = 0;
constexpr int LOG_TARGET_FOTA = 1;

// How a module query talks to the module: through the link's exchange, which shows its
// chunks to the FOTA slot's window and logs them (with the query's own lines) into the
// reporter's log; or through the console's exchange, which shows and logs nothing.
enum class Exchange { Logged, Console };

class ComThread_Process {
public:
  static constexpr int MODE_COUNT = 5;
  static constexpr int MODE_FOAT_SLOT = 1;  // slot of MODE_FOAT: its window sees the exchanges
  static constexpr DWORD SEND_PACKAGE_LIMIT_MS = 15000;
  static constexpr DWORD SEND_LINE_LIMIT_MS = 15000;

  // The one instance, built on the first call, never destroyed.
  static ComThread_Process* GetInstance();

  // Records the thread function of a mode (1 to 5); later registrations replace earlier ones.
  static void RegisterWorkflow(int mode, WorkflowThreadFunction fn);

  // Starts the thread function of `mode`; true when it started. Refused (false) while
  // any mode runs, since every run drives the module through the one port object and
  // opening it closes whatever another run holds; also for an unknown mode, a mode
  // without a registered function, or a thread that cannot be created. The slot is
  // filled before the worker runs; the worker clears it at its end (ClearSlot).
  bool StartWorkflow(HWND hwnd, int platform, int mode);
  // What a workflow does at its end, as its last use of the slot: the slot emptied, its
  // busy mark last, so that a new run can start.
  void ClearSlot(int mode);
  ThreadSlot& Slot(int mode) { return m_threadSlots[mode - 1]; }
  bool IsBusy(int mode) const { return mode >= 1 && mode <= MODE_COUNT && m_threadSlots[mode - 1].hThread != 0; }
  // True while a run of any mode holds the module.
  bool AnyRunBusy() const;
  // The inputs of a run of `mode`: the slot's copy when the mode was started by
  // StartWorkflow, else (a console run on the caller's thread) the inputs as they stand.
  WorkflowInputs InputsOf(int mode) const;

  // Send operations: they take over `command` (new[]; written, then freed; null writes
  // nothing and only waits) and judge the text received since the write, all chunks
  // together. Results: 1 success, -1 time-out or port error; SendExpectPrompt and
  // SendExpectLine give 2 at once for an "ERROR" reply without the expected text.
  // Lines of success go as UM_LOG_TEXT to the window of the FOTA slot.
  int SendExpect(CSerialPort* port, DWORD limitMs, char* command, int length, const char* expected);
  int SendPackage(CSerialPort* port, char* command, int length, int packetIndex);
  int SendExpectPrompt(CSerialPort* port, DWORD limitMs, char* command, int length, const char* expected);
  int SendExpectLine(CSerialPort* port, char* command, int length);
  // Bulk data for a port the calling thread holds in `direct` use: what came before it
  // is dropped as for a command, then the bytes go straight from `data`. Waits up to
  // `limitMs` for the device to take them all (true when it did); awaits no reply.
  bool SendData(CSerialPort::DirectUse& direct, CSerialPort* port, const char* data, std::size_t size,
                DWORD limitMs);

  // Writes `command`, then gathers everything that arrives for the whole `limitMs`
  // (or until a read error, which closes the port) into *reply, up to each chunk's
  // first NUL. Chunks go as UM_LOG_TEXT to the FOTA slot's window; log lines to `logTarget`.
  void Send_Recv_A_While(int logTarget, CSerialPort* port, DWORD limitMs, const std::string& command,
                         std::string* reply);

  // Module queries over AT (ModuleQueries.cpp); the first three log into "WholePKUpdate.log".
  int Get_Modual_Name(CSerialPort* port, std::string* model);
  void Get_SN_IMEI(CSerialPort* port, std::string* sn, std::string* imei);
  void Set_SYS_EN(CSerialPort* port);
  int Get_VER(const Reporter& report, Exchange exchange, CSerialPort* port, std::string* version);
  int IsModuleReady(const Reporter& report, Exchange exchange, CSerialPort* port, int limit);

  // Port waits (PortDiscovery.cpp): they tell their progress through `report`.
  int WaitPortsDisappear(const Reporter& report, const std::string& prefix);
  int WaitReboot(const Reporter& report, int* comNumber, bool arrivalCheck);

  // The host's side of port arrivals: appends "COM7" to m_arrivedPorts.
  void AddArrivedPort(const std::wstring& name) { m_arrivedPorts.Append(name); }
  // Starts (or stops) the watcher that appends every arriving port to m_arrivedPorts.
  void StartPortArrivalWatch();
  void StopPortArrivalWatch();

  virtual ~ComThread_Process();

  CSerialPort m_Port;
  ThreadSlot m_threadSlots[MODE_COUNT];
  PortNameList m_arrivedPorts;
  int m_nFotaComNumber = 0;
  std::wstring m_csPortName;
  std::wstring m_csFwFile;
  std::wstring m_csNvFile;
  char m_szFotaFile[512] = {};

private:
  ComThread_Process();
  WorkflowInputs CurrentInputs() const;
  std::mutex m_startLock;  // one start at a time: the check of every slot and the fill of one
  std::mutex m_watchLock;
  std::unique_ptr<qm::PortArrivalWatcher> m_watcher;
};

// Opens COM<comNumber> with the fixed line settings for the thread *ownerThreadId and
// starts its receive thread. 1 open; -1 after a message box ("Serial port open
// failed!" / "Serial port listen failed!").
int OpenPort(int comNumber, DWORD* ownerThreadId, CSerialPort* port);

// Posts a new[] copy of `text` as UM_STATUS_TEXT to `hwnd`.
void PostText(HWND hwnd, const std::string& text);

// Console twin of Send_Recv_A_While: no log lines, no posts.
void Send_Recv_A_WhileCmdLine(CSerialPort* port, DWORD limitMs, const std::string& command, std::string* reply);
