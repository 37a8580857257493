// How a workflow tells what it does. One interface for every workflow and both front
// ends: the window form posts to the run's window, the console form shows nothing of
// the window's and lets the rows print. A reporter only reports: it talks to no module
// and waits for nothing.
#pragma once
#include "device/TextForm.h"
#include "platform/core/Types.h"

#include <string>

// Where a run's log lines go.
enum class LogTarget { None, WholePackage, Fota };

// Channels of one text.
enum TextChannel : unsigned {
  TO_STATUS = 1,  // the window's status line (UM_STATUS_TEXT)
  TO_LOG = 2,     // the run's log file
  TO_OUTPUT = 4,  // the window's output view (UM_TOOL_OUTPUT)
  TO_PRINT = 8,   // standard output
  TO_BOX = 16,    // a message box
};

// One text of a row and where each form sends it (0: that form leaves it out).
template <class... Args>
struct TextLine {
  qm::TextForm<Args...> text;
  unsigned window = 0;
  unsigned console = 0;
};

// What one moment of a workflow says, with the types of its arguments.
template <class... Args>
struct TextRow {
  TextLine<Args...> lines[4];
};

class Reporter {
public:
  virtual ~Reporter() = default;

  virtual bool Console() const = 0;
  virtual void Status(const std::string& text) const = 0;
  // A line of the window's output view; `lineEnd` false asks the window to add none.
  virtual void Output(const std::string& text, bool lineEnd = true) const = 0;
  virtual void Progress(int percent) const = 0;
  // A piece of the module exchange (a reply, a command's result line) for the window's
  // log box.
  virtual void ExchangeText(const std::string& text) const = 0;
  // The end of a run as the window hears it (a workflow message and its parameters).
  virtual void Result(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const = 0;
  // An outside program that the window ends when it closes (sent: the window has it
  // before the call returns).
  virtual void ToolStarted(const void* process) const = 0;
  virtual void ToolEnded(const void* process) const = 0;
  // A question box (MessageBox's types and answers), the window's own in the window form.
  virtual int Ask(const std::wstring& text, const std::wstring& caption, UINT type) const = 0;
  // What a stop now would leave behind ("" when nothing): the console's stop line says it.
  virtual void AtStake(const std::string& /*note*/) const {}

  // The same in both forms. A log that can no longer be written is told once (printed,
  // or in the window's output view) until a line gets through again; the run goes on.
  void Log(const std::string& line) const;
  void Print(const std::string& text) const;
  void Box(const std::string& text) const;

  // Fills the row's texts and sends each where this form sends it (standard output gets
  // module text escaped).
  template <class... Args>
  void Say(const TextRow<Args...>& row, const std::type_identity_t<Args>&... args) const {
    for (const TextLine<Args...>& line : row.lines) {
      const unsigned channels = Console() ? line.console : line.window;
      if (channels == 0 || line.text.Empty()) continue;
      const std::string text = line.text.Fill(args...);
      Send(text, channels, (channels & TO_PRINT) ? line.text.FillForTerminal(args...) : text);
    }
  }
  void Send(const std::string& text, unsigned channels) const { Send(text, channels, text); }
  // The same with the text for standard output apart.
  void Send(const std::string& text, unsigned channels, const std::string& printed) const;

  LogTarget LogsTo() const { return m_log; }

protected:
  explicit Reporter(LogTarget log) : m_log(log) {}

private:
  LogTarget m_log;
};

class WindowReporter final : public Reporter {
public:
  // How the texts reach the window: posted (from a workflow's thread, in order after what
  // it posted before) or sent (from the window's own thread: shown when the call returns).
  enum class Delivery { Posted, Sent };
  // A null window hears nothing.
  WindowReporter(HWND hwnd, LogTarget log, Delivery delivery = Delivery::Posted)
      : Reporter(log), m_hwnd(hwnd), m_delivery(delivery) {}
  bool Console() const override { return false; }
  void Status(const std::string& text) const override;
  void Output(const std::string& text, bool lineEnd = true) const override;
  void Progress(int percent) const override;
  // Only the window of a FOTA run (the run that logs into the FOTA log) shows the exchange.
  void ExchangeText(const std::string& text) const override;
  void Result(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const override;
  void ToolStarted(const void* process) const override;
  void ToolEnded(const void* process) const override;
  int Ask(const std::wstring& text, const std::wstring& caption, UINT type) const override;

private:
  void Deliver(UINT message, const std::string& text, LPARAM lParam) const;

  HWND m_hwnd;
  Delivery m_delivery;
};

class ConsoleReporter final : public Reporter {
public:
  explicit ConsoleReporter(LogTarget log) : Reporter(log) {}
  bool Console() const override { return true; }
  void Status(const std::string&) const override {}
  void Output(const std::string&, bool = true) const override {}
  void Progress(int) const override {}
  void ExchangeText(const std::string&) const override {}
  void Result(UINT, WPARAM = 0, LPARAM = 0) const override {}
  void ToolStarted(const void*) const override {}
  void ToolEnded(const void*) const override {}
  int Ask(const std::wstring& text, const std::wstring& caption, UINT type) const override;
  void AtStake(const std::string& note) const override;
};

// One line into "WholePKUpdate.log" (trailing line ends are left to the writer);
// "<file>: <reason>" when it could not be written, else "".
std::string LogWholePk(const std::string& line);
