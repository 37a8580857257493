/*
 * Drives one FOTA update run, from opening the AT port to checking that the firmware version
 * changed, for both the window thread and the console entry. FotaRun holds the run's shared state:
 * the port, the owner thread passed to every OpenPort, the version read before the transfer, the
 * file facts, the open diff file and the progress figure that the transfer and the delta start
 * both raise. Run opens the port and checks readiness, then chains Transfer, StartDelta and
 * AwaitNewFirmware. Each of these returns false at its first failure, so the later steps never
 * start. Both entry points end the workflow slot once the run returns.
 */
#include "engine/FotaWorkflow.h"

#include "device/ComThreadProcess.h"
#include "device/ModuleQueries.h"
#include "device/SharedTypes.h"
#include "engine/Countdown.h"
#include "engine/EngineWorkflows.h"
#include "engine/FotaProtocol.h"
#include "engine/FotaTexts.h"
#include "device/Messages.h"
#include "engine/FotaTransfer.h"
#include "platform/core/Clock.h"

#include <cstdio>

namespace {

constexpr DWORD kReplyLimitMs = 15000;
constexpr DWORD kSecondMs = 1000;
constexpr DWORD kPauseBeforeDeltaMs = 3000;
// IsModuleReady's limits, in its budget's seconds.
constexpr int kReadyLimitS = 15;
constexpr int kReadyLimitAfterRebootS = 30;
// The countdowns of step 7, in seconds.
constexpr int kDeltaCountdownS = 5;
constexpr int kRestartCountdownS = 6;
constexpr int kDeltaRetryCountdownS = 3;

class FotaRun {
public:
  FotaRun(ComThread_Process* link, const WorkflowRun& run)
      : m_link(link), m_report(*run.report), m_port(&link->m_Port), m_ownerThread(run.ownerThreadId),
        m_portType(run.inputs.portType), m_comNumber(run.inputs.fotaComNumber), m_fileName(run.inputs.fotaFile) {}

  // The whole run; true on success. The slot is left to the caller.
  bool Run() {
    m_report.Say(fota_text::Start);
    m_report.Say(fota_text::Connecting);
    // Only a result of 1 counts as opened; nothing has been read or opened yet, so the failure
    // needs no cleanup.
    if (OpenPort(m_comNumber, &m_ownerThread, m_port) != 1) {
      m_report.Say(fota_text::OpenFailed);
      m_report.Result(UM_UPDATE_FAILED);
      return false;
    }
    m_report.Say(fota_text::ReadyChecking);
    // Only -1 counts as not ready; the port opened just above is closed before the failure is
    // reported.
    if (IsModuleReady(kReadyLimitS) == -1) {
      m_report.Say(fota_text::NotReady);
      m_port->ClosePort();
      m_report.Result(UM_UPDATE_FAILED);
      return false;
    }
    // The && chain stops at the first false: a failed transfer never sends the delta, and a
    // refused delta never waits for a reboot.
    bool ok = Transfer() && StartDelta() && AwaitNewFirmware();
    // m_file is null unless Transfer reached fopen and the open succeeded, so fclose only ever
    // sees an open file.
    if (m_file) std::fclose(m_file);
    m_port->ClosePort();
    if (ok) {
      m_report.Say(fota_text::Verified);
      m_report.Say(fota_text::Succeeded);
      m_report.Progress(100);
      m_report.Result(UM_UPDATE_SUCCEEDED);
    } else {
      m_report.Say(fota_text::Failed);
      m_report.Result(UM_UPDATE_FAILED);
    }
    return ok;
  }

private:
  FotaConfig Config() const { return CurrentFotaConfig(); }  // read afresh for every command

  // The module queries in the run's form (the window's log their exchanges).
  int IsModuleReady(int limit) { return m_link->IsModuleReady(m_report, m_port, limit); }
  int GetVersion(std::string* version) { return m_link->Get_VER(m_report, m_port, version); }

  // Steps 3 to 6: version before, file facts, then the transfer. Nothing is sent
  // without a version to compare with after the reboot (an empty one would make any
  // version count as new) or without the file's facts (the module would be told 0 bytes).
  bool Transfer() {
    m_report.Say(fota_text::VersionAsking);
    // Anything but 1 stops the run before the file is read, so a later comparison always has a
    // version read from the module.
    if (GetVersion(&m_versionBefore) != 1) {
      m_report.Say(fota_text::VersionFailed);
      return false;
    }

    m_report.Say(fota_text::FileReading);
    FotaVariant variant = Config().variant;
    if (!FillFotaFileFacts(variant, m_report, m_fileName.c_str(), &m_facts)) {
      m_report.Say(fota_text::FileFailed, m_fileName);
      return false;
    }

    m_report.Say(fota_text::Announcing);
    // A failed open leaves m_file null and is passed on as it is; SendFotaPackage's first packet
    // then fails, which ends the run.
    m_file = std::fopen(m_fileName.c_str(), "rb");
    return SendFotaPackage(m_link, m_report, m_file, m_facts, &m_lastProgress);
  }

  int SendDelta() {
    FotaBuffer delta;
    // A command that cannot be built gives -1, like a refusal, so the retry ladder also covers it.
    if (Get_AT_DELTA(Config(), m_report, &delta) < 0) return -1;
    return m_link->SendExpectPrompt(m_report, m_port, kReplyLimitMs, delta.Release(), delta.length, "OK");
  }

  // Step 7: the delta start with its retry ladder, then the restart countdown.
  bool StartDelta() {
    m_report.Say(fota_text::DeltaPreparing);
    // The five-second countdown plus the 3000 ms pause put about eight seconds between the MD5
    // check and the first delta command.
    CountDownSeconds(m_report, fota_text::DeltaCountdown, kDeltaCountdownS);
    m_report.Say(fota_text::DeltaStarting);
    qm::Pause(kPauseBeforeDeltaMs);
    // The first refusal goes to RetryDelta; counting this send, the delta is sent at most three
    // times.
    if (SendDelta() != 1 && !RetryDelta()) return false;

    m_report.Say(fota_text::DeltaAccepted);
    // When every packet was answered, the transfer left the figure at 80 and the MD5 check at 81,
    // so this reports 82; Run's success then reports 100.
    m_report.Progress(++m_lastProgress);
    // The port is closed before the module restarts, because AwaitNewFirmware waits for its ports
    // to vanish and reopens on the number it returns with.
    m_port->ClosePort();
    CountDownSeconds(m_report, fota_text::RestartCountdown, kRestartCountdownS);
    return true;
  }

  bool RetryDelta() {
    m_report.Say(fota_text::DeltaRefused);
    // The retry closes and reopens the same COM number; if the reopen fails, the run fails without
    // another delta.
    m_port->ClosePort();
    CountDownSeconds(m_report, fota_text::DeltaRetryCountdown, kDeltaRetryCountdownS);
    m_report.Say(fota_text::Reconnecting);
    if (OpenPort(m_comNumber, &m_ownerThread, m_port) != 1) {
      m_report.Say(fota_text::ReconnectFailed);
      return false;
    }
    qm::Pause(kSecondMs);
    m_report.Say(fota_text::ReadyRechecking);
    // Two readiness checks, each with the 15-second limit; the delta is resent only after one of
    // them passes.
    if (IsModuleReady(kReadyLimitS) == -1) {
      m_report.Say(fota_text::NotReadyTryAgain);
      if (IsModuleReady(kReadyLimitS) == -1) {
        m_report.Say(fota_text::StillNotReady);
        return false;
      }
    }
    qm::Pause(kSecondMs);
    m_report.Say(fota_text::DeltaSecondTry);
    if (SendDelta() == 1) return true;
    m_report.Say(fota_text::DeltaThirdTry);
    if (SendDelta() == 1) return true;
    m_report.Say(fota_text::DeltaGivenUp);
    return false;
  }

  // Step 8: the module restarts and comes back with a new version.
  bool AwaitNewFirmware() {
    m_report.Say(fota_text::Restarting);
    // -1 means the module's ports were still present, so the restart was not seen.
    if (m_link->WaitPortsDisappear(m_report, m_portType, "") == -1) {
      m_report.Say(fota_text::PortsStayed);
      return false;
    }
    int newCom = -1;
    // On success newCom holds the COM number the module came back on; the verify steps open that
    // number, not m_comNumber.
    if (m_link->WaitReboot(m_report, m_portType, &newCom, true) == -1) {
      m_report.Say(fota_text::NoReturn);
      return false;
    }
    // The module settles before it is asked anything.
    Sleep(kSecondMs);
    m_report.Say(fota_text::Returned);
    Sleep(2 * kSecondMs);
    m_report.Say(fota_text::VersionChecking);
    // The 575 variant gets a second try at opening, at readiness and at the version query; the
    // other variants get one try at each.
    int verified = Config().variant == FotaVariant::V575 ? VerifyWithRetries(newCom) : VerifyOnce(newCom);
    return verified == 1;
  }

  int VerifyOnce(int newCom) {
    if (OpenPort(newCom, &m_ownerThread, m_port) != 1) {
      m_report.Say(fota_text::ReturnOpenFailed, newCom);
      return -1;
    }
    Sleep(kSecondMs);  // the returned module's time to settle before it is asked
    if (IsModuleReady(kReadyLimitAfterRebootS) == -1) {
      m_report.Say(fota_text::ReturnSilent);
      m_port->ClosePort();
      return -1;
    }
    std::string after;
    if (GetVersion(&after) == -1) {
      m_port->ClosePort();
      return -1;
    }
    // Only a result of 1 from IsTextDifferent passes; the same version text before and after makes
    // the update fail.
    int result = IsTextDifferent(m_versionBefore, after) == 1 ? 1 : -1;
    m_report.Say(fota_text::VersionsCompared, m_versionBefore, after);
    m_port->ClosePort();
    return result;
  }

  int VerifyWithRetries(int newCom) {
    m_report.Say(fota_text::ReturnConnecting);
    if (OpenPort(newCom, &m_ownerThread, m_port) != 1) {
      m_report.Say(fota_text::ReopenFailed, newCom);
      if (OpenPort(newCom, &m_ownerThread, m_port) != 1) {
        m_report.Say(fota_text::ReopenFailedAgain, newCom);
        return -1;
      }
    }
    m_report.Say(fota_text::ReturnConnected);
    Sleep(kSecondMs);  // the returned module's time to settle before it is asked
    if (IsModuleReady(kReadyLimitAfterRebootS) == -1) {
      m_report.Say(fota_text::ReturnNotReadyTryAgain);
      if (IsModuleReady(kReadyLimitAfterRebootS) == -1) {
        m_report.Say(fota_text::ReturnStillNotReady);
        m_port->ClosePort();
        return -1;
      }
    }
    m_report.Say(fota_text::NewVersionAsking);
    std::string after;
    // The result stays -1 unless one of the two version queries succeeds.
    int result = -1;
    if (GetVersion(&after) == 1) {
      m_report.Say(fota_text::NewVersionRead);
      result = IsTextDifferent(m_versionBefore, after) == 1 ? 1 : -1;
      m_report.Say(fota_text::NewVersionCompared, m_versionBefore, after);
    } else {
      m_report.Say(fota_text::NewVersionTryAgain);
      if (GetVersion(&after) == 1) {
        m_report.Say(fota_text::NewVersionReadAgain);
        result = IsTextDifferent(m_versionBefore, after) == 1 ? 1 : -1;
        m_report.Say(fota_text::NewVersionComparedAgain, m_versionBefore, after);
      } else {
        m_report.Say(fota_text::NewVersionFailed);
      }
    }
    m_port->ClosePort();
    return result;
  }

  ComThread_Process* m_link;
  const Reporter& m_report;
  CSerialPort* m_port;
  // Passed by address to every OpenPort of the run.
  DWORD m_ownerThread;
  const int m_portType;
  const int m_comNumber;
  const std::string m_fileName;
  // Read in Transfer before anything is sent, and compared with the version read after the reboot.
  std::string m_versionBefore;
  FotaFileFacts m_facts;
  std::FILE* m_file = nullptr;
  // Shared with SendFotaPackage through its address; the transfer sets it, and the MD5 check and
  // the delta start each add one.
  int m_lastProgress = 0;
};

}  // namespace

// Run's result is dropped here; the window learns the outcome from the reporter's Result message.
void FoatUpdate(ComThread_Process* link, const WorkflowRun& run) {
  FotaRun(link, run).Run();
  EndWorkflowRun(link, MODE_FOAT);
}

int FoatUpdateForCmdLine(ComThread_Process* link, const WorkflowRun& run) {
  bool ok = FotaRun(link, run).Run();
  EndWorkflowRun(link, MODE_FOAT);
  // Maps Run's bool onto the console's 1 or -1, after the slot is ended just as in FoatUpdate.
  return ok ? 1 : -1;
}
