// The host dialog: chooses the front end by the command line, runs the console mode,
// and records the serial ports that arrive while the program runs.
#pragma once
#include "platform/core/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace qm { class PortArrivalWatcher; }

// Posted by the console mode at its start: the dialog hides itself.
constexpr UINT UM_HIDE_DIALOG = WM_USER + 0x65;

// Exit status of the program: scripts tell a failed flash from a good one by it.
enum ExitStatus {
  EXIT_DONE = 0,           // help, exit, scan, or an update that succeeded
  EXIT_UPDATE_FAILED = 1,  // the update ran and failed
  EXIT_REFUSED = 2,        // the command was refused (incomplete or invalid options, no module...)
  EXIT_ALREADY_RUNNING = 3,// another instance runs
};

class CQuenmarkDlg : public qm::Window {
public:
  // The program's arguments, without the program name.
  explicit CQuenmarkDlg(std::vector<std::string> arguments);
  ~CQuenmarkDlg() override;

  // Runs the dialog: the console command, or the windowed front end when the command
  // line is blank. Returns the exit status.
  int DoModal();

  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // A serial port arrived ("COM7"): appended to the serial link's arrived-port list.
  void OnPortArrival(const std::wstring& portName);

  // Console mode (all on the calling thread).
  int RunConsoleMode();
  int ParseAndRun(const std::vector<std::string>& arguments);
  // Prints the module ports between rules; m_deviceListFailure tells when the device list
  // could not be read.
  void ListModulePorts();
  // The listed port whose COM number `text` names ("27" or "COM27"); the first listed port for
  // an empty text; "" when none matches.
  std::wstring FindPortName(const std::wstring& text) const;

  // Ports that arrive while an update may run are recorded for its reboot waits, from
  // here on: the window starts this when it opens, the console when an update starts
  // (help, exit and the port list need no watcher and start no thread for it).
  void WatchPortArrivals();

  bool IsHidden() const { return m_bHidden; }
  bool IsClosed() const { return m_bClosed; }

  std::vector<std::string> m_arguments;
  std::wstring m_strCmdLine;  // the arguments joined by blanks: blank means the window
  std::wstring m_strPort;
  std::wstring m_strMode = L"1";
  std::wstring m_strFile;
  std::vector<std::wstring> m_astrPorts;
  std::string m_deviceListFailure;  // "<folder>: <reason>" when the port list could not be read
  DWORD m_dwCmdLineThreadId = 0;

private:
  int RunUpdate(int platform);
  // Refuses a run whose inputs fail the checks made before the module is touched: a
  // -p that names no listed port where the road uses one, a programmer given without its
  // folder, and the files the road will read. True when refused.
  bool RefusedBeforeStart(int platform, bool fota, const std::wstring& portName);
  void PumpUntilClosed();

  bool m_bHidden = false;
  bool m_bClosed = false;
  std::unique_ptr<qm::PortArrivalWatcher> m_portWatcher;
};

// The windowed front end: runs the main window inside the host dialog until it closes
// and returns the exit status. The ui library provides it (RunWindowedFrontEnd) to the
// window module; the executable hands SetWindowedFrontEnd the loader of that module
// (app/WindowModule.h) when it is built. Without one, a start without options is refused.
using WindowedFrontEnd = int (*)(CQuenmarkDlg& host);
void SetWindowedFrontEnd(WindowedFrontEnd frontEnd);
int RunWindowedFrontEnd(CQuenmarkDlg& host);  // defined by the ui library
