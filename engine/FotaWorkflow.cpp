#include "engine/FotaWorkflow.h"

#include "device/ComThreadProcess.h"
#include "device/ModuleQueries.h"
#include "device/SharedTypes.h"
#include "engine/FotaProtocol.h"
#include "engine/FotaReporter.h"
#include "engine/FotaTransfer.h"
#include "platform/core/Clock.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr DWORD kReplyLimitMs = 15000;
constexpr DWORD kSecondMs = 1000;
constexpr DWORD kPauseBeforeDeltaMs = 3000;
constexpr int kReadyLimit = 15;
constexpr int kReadyLimitAfterReboot = 30;

class FotaRun {
public:
  FotaRun(ComThread_Process* link, FotaReporter& report)
      : m_link(link), m_report(report), m_port(&link->m_Port) {
    const ThreadSlot& slot = link->Slot(MODE_FOAT);
    m_ownerThread = slot.threadId;
    const WorkflowInputs inputs = link->InputsOf(MODE_FOAT);
    m_comNumber = inputs.fotaComNumber;
    m_fileName = inputs.fotaFile;
  }

  // The whole run; true on success. The slot is left to the caller.
  bool Run() {
    m_report.Banner();
    m_report.Say(FotaText::Step1);
    if (OpenPort(m_comNumber, &m_ownerThread, m_port) != 1) {
      m_report.Say(FotaText::Step1Fail);
      m_report.EarlyFailure();
      return false;
    }
    m_report.Say(FotaText::Step2);
    if (m_report.IsModuleReady(kReadyLimit) == -1) {
      m_report.Say(FotaText::Step2Fail);
      m_port->ClosePort();
      m_report.EarlyFailure();
      return false;
    }
    bool ok = Transfer() && StartDelta() && AwaitNewFirmware();
    if (m_file) std::fclose(m_file);
    m_port->ClosePort();
    if (ok && m_report.IsConsole()) m_report.Say(FotaText::UpdateChecked);
    m_report.Finish(ok);
    return ok;
  }

private:
  FotaConfig Config() const { return CurrentFotaConfig(); }  // read afresh for every command

  // Steps 3 to 6: version before, file facts, then the transfer. Nothing is sent
  // without a version to compare with after the reboot (an empty one would make any
  // version count as new) or without the file's facts (the module would be told 0 bytes).
  bool Transfer() {
    m_report.Say(FotaText::Step3);
    if (m_report.GetVersion(&m_versionBefore) != 1) {
      m_report.Say(FotaText::Step3Fail);
      return false;
    }

    m_report.Say(FotaText::Step4);
    FotaVariant variant = Config().variant;
    if (!FillFotaFileFacts(variant, m_report.BuilderLog(), m_fileName.c_str(), &m_facts)) {
      m_report.Say(FotaText::Step4Fail, m_fileName.c_str());
      return false;
    }

    m_report.Say(FotaText::BeforeAnnounce);
    m_file = std::fopen(m_fileName.c_str(), "rb");
    return SendFotaPackage(m_link, m_report, m_file, m_facts, &m_lastProgress);
  }

  int SendDelta() {
    FotaBuffer delta;
    if (Get_AT_DELTA(Config(), m_report.BuilderLog(), &delta) < 0) return -1;
    return m_link->SendExpectPrompt(m_port, kReplyLimitMs, delta.Release(), delta.length, "OK");
  }

  // Step 7: the delta start with its retry ladder, then the restart countdown.
  bool StartDelta() {
    m_report.Say(FotaText::DeltaPrepare);
    for (int s = 5; s >= 1; --s) {
      m_report.Say(FotaText::DeltaCountdown, s);
      Sleep(kSecondMs);
    }
    m_report.Say(FotaText::DeltaFirst);
    Sleep(kPauseBeforeDeltaMs);
    if (SendDelta() != 1 && !RetryDelta()) return false;

    m_report.Say(FotaText::Delta7_N);
    m_report.StepProgress(++m_lastProgress);
    m_port->ClosePort();
    for (int s = 6; s >= 1; --s) {
      m_report.Say(FotaText::Restart7_X, s);
      Sleep(kSecondMs);
    }
    return true;
  }

  bool RetryDelta() {
    m_report.Say(FotaText::Delta7_1);
    m_port->ClosePort();
    for (int s = 3; s >= 1; --s) {
      m_report.Say(FotaText::Delta7_2, s);
      Sleep(kSecondMs);
    }
    m_report.Say(FotaText::Delta7_3a);
    if (OpenPort(m_comNumber, &m_ownerThread, m_port) != 1) {
      m_report.Say(FotaText::Delta7_3b);
      return false;
    }
    Sleep(kSecondMs);
    m_report.Say(FotaText::Delta7_4a);
    if (m_report.IsModuleReady(kReadyLimit) == -1) {
      m_report.Say(FotaText::Delta7_4b);
      if (m_report.IsModuleReady(kReadyLimit) == -1) {
        m_report.Say(FotaText::Delta7_4c);
        return false;
      }
    }
    Sleep(kSecondMs);
    m_report.Say(FotaText::Delta7_5);
    if (SendDelta() == 1) return true;
    m_report.Say(FotaText::Delta7_6a);
    if (SendDelta() == 1) return true;
    m_report.Say(FotaText::Delta7_6b);
    return false;
  }

  // Step 8: the module restarts and comes back with a new version.
  bool AwaitNewFirmware() {
    m_report.Say(FotaText::Step8);
    if (m_report.WaitPortsDisappear() == -1) {
      m_report.Say(FotaText::RestartTimeout1);
      return false;
    }
    int newCom = -1;
    if (m_report.WaitReboot(&newCom) == -1) {
      m_report.Say(FotaText::RestartTimeout2);
      return false;
    }
    m_report.AfterReboot();
    int verified = Config().variant == FotaVariant::V575 ? VerifyWithRetries(newCom) : VerifyOnce(newCom);
    return verified == 1;
  }

 public:
  int VerifyOnce(int newCom) {
    if (OpenPort(newCom, &m_ownerThread, m_port) != 1) {
      m_report.Say(FotaText::ConnectFailedLog, newCom);
      m_report.Say(FotaText::ConnectFailed8, newCom);
      return -1;
    }
    Sleep(kSecondMs);
    if (m_report.IsModuleReady(kReadyLimitAfterReboot) == -1) {
      m_report.Say(FotaText::ModuleAtOverTime);
      m_port->ClosePort();
      return -1;
    }
    std::string after;
    if (m_report.GetVersion(&after) == -1) {
      m_port->ClosePort();
      return -1;
    }
    int result = IsTextDifferent(m_versionBefore, after) == 1 ? 1 : -1;
    m_report.Say(FotaText::BeforeAfter, m_versionBefore.c_str(), after.c_str());
    m_port->ClosePort();
    return result;
  }

  int VerifyWithRetries(int newCom) {
    m_report.Say(FotaText::Verify9);
    if (OpenPort(newCom, &m_ownerThread, m_port) != 1) {
      m_report.Say(FotaText::Verify9_1, newCom);
      m_report.Say(FotaText::ConnectFailedLog, newCom);
      m_report.Say(FotaText::ConnectFailed9, newCom);
      if (OpenPort(newCom, &m_ownerThread, m_port) != 1) {
        m_report.Say(FotaText::Verify9_2, newCom);
        m_report.Say(FotaText::ConnectFailedLog, newCom);
        m_report.Say(FotaText::ConnectFailed9, newCom);
        return -1;
      }
    }
    m_report.Say(FotaText::Verify10);
    Sleep(kSecondMs);
    if (m_report.IsModuleReady(kReadyLimitAfterReboot) == -1) {
      m_report.Say(FotaText::Verify10_1);
      if (m_report.IsModuleReady(kReadyLimitAfterReboot) == -1) {
        m_report.Say(FotaText::Verify10_2);
        m_port->ClosePort();
        return -1;
      }
    }
    m_report.Say(FotaText::Verify11);
    std::string after;
    int result = -1;
    if (m_report.GetVersion(&after) == 1) {
      m_report.Say(FotaText::Verify11Ok);
      result = IsTextDifferent(m_versionBefore, after) == 1 ? 1 : -1;
      m_report.Say(FotaText::Verify11BeforeAfter, m_versionBefore.c_str(), after.c_str());
    } else {
      m_report.Say(FotaText::Verify11_1);
      if (m_report.GetVersion(&after) == 1) {
        m_report.Say(FotaText::Verify11_1Ok);
        result = IsTextDifferent(m_versionBefore, after) == 1 ? 1 : -1;
        m_report.Say(FotaText::Verify11_1BeforeAfter, m_versionBefore.c_str(), after.c_str());
      } else {
        m_report.Say(FotaText::Verify11_2);
      }
    }
    m_port->ClosePort();
    return result;
  }

  void SetVersionBefore(const std::string& before) { m_versionBefore = before; }

 private:
  ComThread_Process* m_link;
  FotaReporter& m_report;
  CSerialPort* m_port;
  DWORD m_ownerThread = 0;
  int m_comNumber = 0;
  std::string m_fileName;
  std::string m_versionBefore;
  FotaFileFacts m_facts;
  std::FILE* m_file = nullptr;
  int m_lastProgress = 0;
};

template <typename Reporter, typename... Args>
int Verify(ComThread_Process* link, int newCom, const std::string& before, bool withRetries, Args... args) {
  Reporter report(link, args...);
  FotaRun run(link, report);
  run.SetVersionBefore(before);
  return withRetries ? run.VerifyWithRetries(newCom) : run.VerifyOnce(newCom);
}

}  // namespace

void FoatUpdate(ComThread_Process* link) {
  FotaGuiReporter report(link, link->Slot(MODE_FOAT).hwnd);
  FotaRun(link, report).Run();
  link->ClearSlot(MODE_FOAT);
}

int FoatUpdateForCmdLine(ComThread_Process* link, int platform, DWORD ownerThreadId, std::uintptr_t threadHandle,
                         HWND hwnd) {
  ThreadSlot& slot = link->Slot(MODE_FOAT);
  slot.platform = platform;
  slot.threadId = ownerThreadId;
  slot.hThread = threadHandle;
  slot.hwnd = hwnd;
  FotaConsoleReporter report(link);
  bool ok = FotaRun(link, report).Run();
  link->ClearSlot(MODE_FOAT);
  return ok ? 1 : -1;
}

int FoatVerifyNewVersion(ComThread_Process* link, int newCom, const std::string& before) {
  return Verify<FotaGuiReporter>(link, newCom, before, false, link->Slot(MODE_FOAT).hwnd);
}
int FoatVerifyNewVersionRetry(ComThread_Process* link, int newCom, const std::string& before) {
  return Verify<FotaGuiReporter>(link, newCom, before, true, link->Slot(MODE_FOAT).hwnd);
}
int FoatVerifyNewVersionCmdLine(ComThread_Process* link, int newCom, const std::string& before) {
  return Verify<FotaConsoleReporter>(link, newCom, before, false);
}
int FoatVerifyNewVersionRetryCmdLine(ComThread_Process* link, int newCom, const std::string& before) {
  return Verify<FotaConsoleReporter>(link, newCom, before, true);
}

int SetFotaFilePath(ComThread_Process* link, const std::string& path) {
  std::memset(link->m_szFotaFile, 0, sizeof link->m_szFotaFile);
  if (path.size() >= sizeof link->m_szFotaFile) return -1;
  std::memcpy(link->m_szFotaFile, path.data(), path.size());
  return 1;
}
