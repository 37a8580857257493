// A recording window in the place of a run's window: the reporter a FOTA run tells its
// waits' progress through, and the status lines the window heard.
#pragma once
#include "device/Messages.h"
#include "device/Reporter.h"
#include "platform/core/Window.h"

#include <string>
#include <vector>
#include "tests/support/WorkflowMessageText.h"

namespace qmtest {

class StatusWindow {
public:
  HWND Handle() const { return m_window.Handle(); }
  // How the FOTA run tells the waits' progress to its window.
  WindowReporter Reporter() const { return WindowReporter(m_window.Handle(), LogTarget::Fota); }
  std::vector<std::string> Statuses() const {
    std::vector<std::string> texts;
    for (const auto& record : m_window.RecordsOf(UM_STATUS_TEXT)) texts.push_back(record.text);
    return texts;
  }
  // The posts are asynchronous: waits (20 s at most) until `text` is the last status.
  std::vector<std::string> StatusesEndingWith(const std::string& text) const {
    m_window.WaitUntil([&](const std::vector<qm::RecordingWindow::Record>& records) {
      for (auto record = records.rbegin(); record != records.rend(); ++record)
        if (record->message == UM_STATUS_TEXT) return record->text == text;
      return false;
    }, 20000);
    return Statuses();
  }

private:
  qm::RecordingWindow m_window{&WorkflowMessageText};
};

}  // namespace qmtest
