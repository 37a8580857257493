// The serial link object: the one serial port, a thread slot per workflow mode and the
// list of newly arrived ports; the AT send operations and reply waits; the starter of
// the workflows. What a run works on comes with the run (device/WorkflowRun.h).
#pragma once
#include "device/Messages.h"
#include "device/WorkflowRun.h"
#include "platform/core/Types.h"
#include "platform/serial/SerialPort.h"
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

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
};

class ComThread_Process;
// A workflow's thread function: the run it is handed lives as long as the thread.
using WorkflowThreadFunction = void (*)(ComThread_Process*, const WorkflowRun&);

class ComThread_Process {
public:
  static constexpr int MODE_COUNT = 5;
  static constexpr DWORD SEND_PACKAGE_LIMIT_MS = 15000;
  static constexpr DWORD SEND_LINE_LIMIT_MS = 15000;

  // The one instance, built on the first call, never destroyed.
  static ComThread_Process* GetInstance();

  // Records the thread function of a mode (1 to 5); later registrations replace earlier ones.
  static void RegisterWorkflow(int mode, WorkflowThreadFunction fn);

  // Starts the thread function of `mode` on `run` (its owner thread becomes the
  // worker); true when it started. Refused (false) while any mode runs, since every run
  // drives the module through the one port object and opening it closes whatever
  // another run holds; also for an unknown mode, a mode without a registered function,
  // or a thread that cannot be created. The slot is filled before the worker runs; the
  // worker clears it at its end (ClearSlot).
  bool StartWorkflow(WorkflowRun run, int mode);
  // What a workflow does at its end, as its last use of the slot: the slot emptied, its
  // busy mark last, so that a new run can start.
  void ClearSlot(int mode);
  ThreadSlot& Slot(int mode) { return m_threadSlots[mode - 1]; }
  bool IsBusy(int mode) const { return mode >= 1 && mode <= MODE_COUNT && m_threadSlots[mode - 1].hThread != 0; }
  // True while a run of any mode holds the module.
  bool AnyRunBusy() const;

  // Send operations: they take over `command` (new[]; written, then freed; null writes
  // nothing and only waits) and judge the text received since the write, all chunks
  // together. Results: 1 success, -1 time-out or port error; SendExpectPrompt and
  // SendExpectLine give 2 at once for an "ERROR" reply without the expected text.
  // Lines of success go to the run's exchange view (`report`); all but SendExpect's
  // also to standard output.
  int SendExpect(const Reporter& report, CSerialPort* port, DWORD limitMs, char* command, int length,
                 const char* expected);
  int SendPackage(const Reporter& report, CSerialPort* port, char* command, int length, int packetIndex);
  int SendExpectPrompt(const Reporter& report, CSerialPort* port, DWORD limitMs, char* command, int length,
                       const char* expected);
  int SendExpectLine(const Reporter& report, CSerialPort* port, char* command, int length);
  // Bulk data for a port the calling thread holds in `direct` use: what came before it
  // is dropped as for a command, then the bytes go straight from `data`. Waits up to
  // `limitMs` for the device to take them all (true when it did); awaits no reply.
  bool SendData(CSerialPort::DirectUse& direct, CSerialPort* port, const char* data, std::size_t size,
                DWORD limitMs);

  // Writes `command`, then gathers everything that arrives for the whole `limitMs`
  // (or until a read error, which closes the port) into *reply, up to each chunk's
  // first NUL. Chunks go to the run's exchange view, log lines into its log (`report`).
  void Send_Recv_A_While(const Reporter& report, CSerialPort* port, DWORD limitMs, const std::string& command,
                         std::string* reply);

  // Module queries over AT (ModuleQueries.cpp); the first three log into "WholePKUpdate.log".
  int Get_Modual_Name(CSerialPort* port, std::string* model);
  void Get_SN_IMEI(CSerialPort* port, std::string* sn, std::string* imei);
  void Set_SYS_EN(CSerialPort* port);
  // The two below log their exchanges into the reporter's log (none: they log nothing).
  int Get_VER(const Reporter& report, CSerialPort* port, std::string* version);
  int IsModuleReady(const Reporter& report, CSerialPort* port, int limit);

  // Port waits (PortDiscovery.cpp) for the module's ports of `portType` (a PortType):
  // they tell their progress through `report`.
  int WaitPortsDisappear(const Reporter& report, int portType, const std::string& prefix);
  int WaitReboot(const Reporter& report, int portType, int* comNumber, bool arrivalCheck);

  // The host's side of port arrivals: appends "COM7" to m_arrivedPorts.
  void AddArrivedPort(const std::wstring& name) { m_arrivedPorts.Append(name); }

  virtual ~ComThread_Process();

  CSerialPort m_Port;
  ThreadSlot m_threadSlots[MODE_COUNT];
  PortNameList m_arrivedPorts;

private:
  ComThread_Process();
  std::mutex m_startLock;  // one start at a time: the check of every slot and the fill of one
};

// Opens COM<comNumber> with the fixed line settings for the thread *ownerThreadId and
// starts its receive thread. 1 open; -1 after a message box ("Serial port open
// failed!" / "Serial port listen failed!").
int OpenPort(int comNumber, DWORD* ownerThreadId, CSerialPort* port);

