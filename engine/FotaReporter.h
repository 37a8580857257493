// What differs between the GUI and the console FOTA run: the texts and where they go,
// the progress, the result, and the GUI or console forms of the queries and waits.
#pragma once
#include "engine/FotaProtocol.h"
#include "platform/core/Types.h"

#include <string>

class ComThread_Process;

enum class FotaText {
  Step1, Step1Fail, Step2, Step2Fail, Step3, Step3Fail, Step4, Step4Fail,
  BeforeAnnounce, AnnounceFail, AfterAnnounce,
  PacketCommandFail, PacketDataFail, EndMarkFail, PacketCommandFail575, PacketDataFail575,
  Step6, Md5Fail,
  DeltaPrepare, DeltaCountdown, DeltaFirst, Delta7_1, Delta7_2, Delta7_3a, Delta7_3b,
  Delta7_4a, Delta7_4b, Delta7_4c, Delta7_5, Delta7_6a, Delta7_6b, Delta7_N, Restart7_X,
  Step8, RestartTimeout1, RestartTimeout2, RestartDone, CheckVersion, UpdateChecked,
  // Verification after the reboot.
  ConnectFailedLog, ConnectFailed8, ConnectFailed9, ModuleAtOverTime, BeforeAfter,
  Verify9, Verify9_1, Verify9_2, Verify10, Verify10_1, Verify10_2, Verify11, Verify11Ok,
  Verify11BeforeAfter, Verify11_1, Verify11_1Ok, Verify11_1BeforeAfter, Verify11_2,
};

class FotaReporter {
public:
  explicit FotaReporter(ComThread_Process* link) : m_link(link) {}
  virtual ~FotaReporter() = default;

  // Formats the text of `id` (printf arguments as the text needs) and hands it to the
  // form's channels; a text the form does not have is dropped.
  void Say(FotaText id, ...);

  virtual bool IsConsole() const = 0;
  FotaLog BuilderLog() const { return IsConsole() ? FotaLog::Console : FotaLog::Gui; }

  virtual void Banner() = 0;
  // After each packet (packetsDone counted from 1) and after steps 6 and 7.
  virtual void PacketProgress(int percent, int packetsDone, int packetCount) = 0;
  virtual void StepProgress(int percent) = 0;
  // The end of a run that got past step 2: banner and result.
  virtual void Finish(bool success) = 0;
  // A failure at step 1 or 2: the result without a banner.
  virtual void EarlyFailure() = 0;
  // The pauses and texts between the module's return and the verification.
  virtual void AfterReboot() = 0;

  virtual int IsModuleReady(int limit) = 0;
  virtual int GetVersion(std::string* version) = 0;
  virtual int WaitPortsDisappear() = 0;
  virtual int WaitReboot(int* comNumber) = 0;

protected:
  virtual void Emit(FotaText id, const std::string& guiText, const std::string& consoleText,
                    unsigned guiChannels) = 0;
  ComThread_Process* m_link;
};

// Channels of a GUI text.
constexpr unsigned FOTA_POST = 1;   // UM_STATUS_TEXT to the FOTA slot's window
constexpr unsigned FOTA_LOG = 2;    // "Quenmark_Foat.log"
constexpr unsigned FOTA_PRINT = 4;  // standard output

class FotaGuiReporter : public FotaReporter {
public:
  FotaGuiReporter(ComThread_Process* link, HWND hwnd) : FotaReporter(link), m_hwnd(hwnd) {}
  bool IsConsole() const override { return false; }
  void Banner() override;
  void PacketProgress(int percent, int packetsDone, int packetCount) override;
  void StepProgress(int percent) override;
  void Finish(bool success) override;
  void EarlyFailure() override;
  void AfterReboot() override;
  int IsModuleReady(int limit) override;
  int GetVersion(std::string* version) override;
  int WaitPortsDisappear() override;
  int WaitReboot(int* comNumber) override;

protected:
  void Emit(FotaText id, const std::string& guiText, const std::string& consoleText, unsigned channels) override;

private:
  HWND m_hwnd;
};

class FotaConsoleReporter : public FotaReporter {
public:
  using FotaReporter::FotaReporter;
  bool IsConsole() const override { return true; }
  void Banner() override;
  void PacketProgress(int percent, int packetsDone, int packetCount) override;
  void StepProgress(int) override {}
  void Finish(bool success) override;
  void EarlyFailure() override {}
  void AfterReboot() override;
  int IsModuleReady(int limit) override;
  int GetVersion(std::string* version) override;
  int WaitPortsDisappear() override;
  int WaitReboot(int* comNumber) override;

protected:
  void Emit(FotaText id, const std::string& guiText, const std::string& consoleText, unsigned channels) override;
};
