// "Quenmark_Foat.log" for a test: a writer beside a fresh "executable" folder, set up
// as the main window does, and removed again at the end.
#pragma once
#include "device/LogFile.h"
#include "platform/core/Paths.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <string>

namespace qmtest {

struct FoatLog {
  std::string dir = MakeTempDir();
  CLogFile* log = nullptr;
  explicit FoatLog(bool enabled = true) {
    qm::SetExecutableDirForTests(dir);
    log = new CLogFile();
    qm::SetExecutableDirForTests("");
    g_pLogFile = g_pCurLog = log;
    log->m_bEnabled = enabled;
    if (!log->m_bInitialised) {
      log->m_nLevel = 4;
      log->Open();
      log->m_bInitialised = true;
    }
  }
  ~FoatLog() {
    g_pLogFile = g_pCurLog = nullptr;
    if (log->m_pFile) std::fclose(log->m_pFile);
    delete log;
  }
  FoatLog(const FoatLog&) = delete;
  FoatLog& operator=(const FoatLog&) = delete;
  std::string Path() const { return dir + "Quenmark_Foat.log"; }
  std::string Text() const {
    std::string content;
    qm::ReadFile(Path(), &content);
    return content;
  }
};

}  // namespace qmtest
