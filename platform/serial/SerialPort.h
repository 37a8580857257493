// The serial port kit: one port opened raw (termios) for exclusive use, a receive
// thread that posts every chunk read and every read error to an owner thread, and
// writes queued for that thread.
#pragma once
#include "platform/core/Types.h"
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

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
  // failure it shows a message box ("COM ReadFile Error" / "COM WaitCommEvent Error"),
  // posts WM_COMM_ERR_DETECTED, closes the port and ends.
  static void CommThreadEX(CSerialPort* port);

  // Queues a copy of the bytes for the port's thread; returns at once.
  void WriteToPort(const char* data, int count);
  void WriteToPort(const std::string& data) { WriteToPort(data.data(), static_cast<int>(data.size())); }

  // Stops the thread, closes the device and forgets the owner. Safe when closed, and twice.
  void ClosePort();

  bool IsOpen() const;
  UINT PortNumber() const;
  DWORD OwnerThread() const;

private:
  void CloseDeviceLocked();

  mutable std::mutex m_lock;
  int m_fd = -1;
  int m_wakeFd = -1;  // eventfd that wakes the thread for writes and for stop
  UINT m_portNr = 0;
  DWORD m_owner = 0;
  bool m_stop = false;
  std::deque<std::string> m_writeQueue;
  std::thread m_thread;
};
