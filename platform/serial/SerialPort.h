// The serial port kit: one port opened raw (termios) for exclusive use, a receive
// thread that posts every chunk read and every read error to an owner thread, and
// writes queued for that thread.
#pragma once
#include "platform/core/Types.h"
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <string>
#include <thread>
#include <vector>

namespace qm {
class Deadline;
namespace serial {
class BoundedWrite;
}
}  // namespace qm

// Thread messages posted by the receive thread to the owner thread.
constexpr UINT WM_COMM_ERR_DETECTED = 0x471;  // wParam: the kit's own code; lParam 0
constexpr UINT WM_COMM_RXTEXT = 0x477;        // wParam: new[] chunk (byte count + 1, NUL-terminated); lParam: new CommRxInfo

// Travels with each received chunk; the receiver deletes it.
struct CommRxInfo {
  int comNumber;
  DWORD byteCount;
};

// Event mask bits accepted by InitPortEX (the receive thread always watches for input).
constexpr DWORD EV_RXCHAR = 0x0001;
constexpr DWORD EV_CTS = 0x0008;

// Codes carried in wParam of WM_COMM_ERR_DETECTED.
constexpr WPARAM COMM_ERR_READ = 1;   // read failed (device vanished, hangup)
constexpr WPARAM COMM_ERR_WAIT = 2;   // waiting for input failed

class CSerialPort {
public:
  // The largest chunk one read posts; a larger backlog waits for the next read.
  static constexpr std::size_t MAX_CHUNK_BYTES = 50000;

  CSerialPort();
  ~CSerialPort();
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;

  // Opens the device node of COM<portNr> (qm::ComDevicePath) raw with these line
  // settings, for exclusive use; any port this object had open is closed first.
  // Non-zero on success; 0 when the port cannot be opened or set up, after a message
  // box captioned "COM InitPort Error". Time-out values are accepted for the caller's
  // sake; the receive thread hands on whatever arrives at once.
  BOOL InitPortEX(DWORD ownerThreadId, UINT portNr = 1, UINT baud = 115200, char parity = 'N',
                  UINT dataBits = 8, UINT stopBits = 1, DWORD events = EV_RXCHAR | EV_CTS,
                  UINT writeBufferSize = 512, DWORD readIntervalTimeout = 1000,
                  DWORD readTotalTimeoutMultiplier = 1000, DWORD readTotalTimeoutConstant = 1000,
                  DWORD writeTotalTimeoutMultiplier = 1000, DWORD writeTotalTimeoutConstant = 1000);

  // Starts the receive/write thread (CommThreadEX) of the open port. False when the
  // port is not open or the thread cannot start.
  BOOL StartCommThread();

  // Body of the port's thread: posts chunks and errors, writes queued data. On a read
  // failure it posts WM_COMM_ERR_DETECTED, closes the device, and ends by showing a
  // message box ("COM ReadFile Error" / "COM WaitCommEvent Error"); a close meanwhile
  // does not wait for the box.
  static void CommThreadEX(CSerialPort* port);

  // Queues a copy of the bytes for the port's thread; returns at once. (In direct use the
  // holder's bytes go to the device at once, as far as it takes them.)
  void WriteToPort(const char* data, int count);
  void WriteToPort(const std::string& data) { WriteToPort(data.data(), static_cast<int>(data.size())); }

  // Stops the thread, closes the device and forgets the owner. Safe when closed, and twice.
  void ClosePort();

  bool IsOpen() const;
  UINT PortNumber() const;
  DWORD OwnerThread() const;

  // Direct use, for a bulk transfer: while a DirectUse lasts, the port's thread stands
  // aside (it first writes what was queued, then neither reads nor writes) and the
  // holding thread's WriteToPort and ReadDirect go to the device itself, with no bytes
  // handed between threads. WriteToPort still returns at once: what the device does not
  // take yet is kept and pushed out by the holder's next ReadDirect or Write. Writes of
  // other threads wait in the queue until the direct use ends. A port never held this
  // way behaves as it always did.
  class DirectUse {
  public:
    // Inactive when the port is not open or its thread does not stand aside within
    // DIRECT_TAKEOVER_MS: the port then goes on as usual.
    explicit DirectUse(CSerialPort& port);
    ~DirectUse();  // what is still unwritten goes to the front of the queue
    DirectUse(const DirectUse&) = delete;
    DirectUse& operator=(const DirectUse&) = delete;

    bool Active() const { return m_generation != 0; }
    // Writes the bytes (after any still pending) straight from `data`, waiting up to
    // `limitMs` on the program's clock for the device to take them all (inside one
    // blocking write, so a bulk transfer costs no wake-up per chunk): true when it
    // did. Otherwise (time up, or the port failed) the rest stays pending. When the use
    // is not active, the bytes are queued as WriteToPort queues them.
    bool Write(const char* data, std::size_t size, DWORD limitMs);

  private:
    // Writes what the device takes before the deadline, blocking meanwhile.
    ssize_t WriteWaiting(int fd, const char* data, std::size_t size, const qm::Deadline& deadline);
    CSerialPort& m_port;
    unsigned m_generation = 0;  // of the port's open; 0: inactive
    std::unique_ptr<qm::serial::BoundedWrite> m_blockingWrite;  // made by the first write
  };
  static constexpr int DIRECT_TAKEOVER_MS = 1000;  // real time

  // True when the calling thread holds the port in direct use.
  bool HeldDirectly() const;
  // For the holder: waits up to `limitMs` (program clock; a manual clock is advanced by
  // all of it when nothing comes) for bytes, pushing out pending writes meanwhile, and
  // reads at most `size`. The byte count; 0 when the time is up; -1 on a read error,
  // which closes the device and is reported by the port's thread (a message box the
  // holder does not wait for). -1 also when the calling thread is not the holder.
  int ReadDirect(char* buffer, std::size_t size, DWORD limitMs);

private:
  void CloseDeviceLocked();
  bool IsHolderLocked() const;
  void WriteDirect(int fd, const char* data, std::size_t size);
  // One write of the pending bytes, as much as the device takes; false on a write error.
  bool PushPending(int fd);
  // Closes the device after a failed read; the port's thread shows the error's box and
  // ends, as it does on a read error of its own. -1.
  int FailDirect(int error, const wchar_t* caption);

  mutable std::mutex m_lock;
  int m_fd = -1;
  int m_wakeFd = -1;  // eventfd that wakes the thread for writes and for stop
  UINT m_portNr = 0;
  DWORD m_owner = 0;
  bool m_stop = false;
  std::deque<std::string> m_writeQueue;
  std::thread m_thread;

  // Direct use (guarded by m_lock, except the pending bytes, which only the holder touches).
  std::condition_variable m_directChange;
  unsigned m_generation = 0;      // counts the opens, so a direct use outliving its port is inert
  bool m_directRequested = false;
  bool m_threadStandsAside = false;
  bool m_threadRunning = false;
  std::thread::id m_holder;
  std::string m_directFailureText;                // a holder's read error, for the thread's box
  const wchar_t* m_directFailureCaption = nullptr;  // set while such an error waits
  // The thread's last act, an error's box: done once the user answered it.
  struct ErrorBox {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;
  };
  std::shared_ptr<ErrorBox> m_errorBox;  // set while the thread shows one
  // How long a close waits for such a box (real time) before it lets the thread go.
  static constexpr int ERROR_BOX_WAIT_REAL_MS = 1000;
  std::vector<char> m_directPending;
  std::size_t m_directPendingAt = 0;
};
