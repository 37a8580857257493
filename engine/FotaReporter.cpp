/*
 * Implements the two forms of FotaReporter. The window form routes each text by its channel bits
 * to the window's status line, the FOTA log or standard output, and reports progress and the
 * result as messages posted to its HWND. The console form prints its own text and ignores the
 * bits. Module queries and waits go to the link's window variants or to its command-line variants,
 * both on the link's m_Port. Neither form keeps state beyond its link and, for the window form,
 * its HWND.
 */
#include "engine/FotaReporter.h"

#include "device/ComThreadProcess.h"
#include "device/LogFile.h"
#include "device/ModuleQueries.h"
#include "device/SharedTypes.h"
#include "engine/FotaLogWriter.h"
#include "platform/core/Clock.h"
#include "platform/core/Window.h"

#include <cstdio>

namespace {

// The level passed with every FOTA log line written in this file.
constexpr int kLogInfo = 3;

// Flushes after each text so the line appears at once even when standard output is buffered, for
// example when it is piped.
void Print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

// --- GUI: status texts and progress to the FOTA slot's window, banners to the log.

void FotaGuiReporter::Emit(FotaText, const std::string& text, const std::string&, unsigned channels) {
  // The channels are independent bits: FOTA_POST | FOTA_LOG (3) shows the status line and also
  // writes the log. A row with no window text arrives with 0 and does nothing here.
  if (channels & FOTA_POST) PostText(m_hwnd, text);
  if (channels & FOTA_LOG) WriteFotaLog(kLogInfo, text);
  if (channels & FOTA_PRINT) Print(text);
}

void FotaGuiReporter::Banner() {
  WriteFotaLog(kLogInfo, "**************************************");
  WriteFotaLog(kLogInfo, "************  FoatUpdate  ************");
  WriteFotaLog(kLogInfo, "**************************************");
}

// The window shows only the percentage; the packet counts are used only by the console form.
void FotaGuiReporter::PacketProgress(int percent, int, int) { StepProgress(percent); }

void FotaGuiReporter::StepProgress(int percent) {
  PostMessage(m_hwnd, UM_PROGRESS, static_cast<WPARAM>(percent), 0);
}

void FotaGuiReporter::Finish(bool success) {
  if (success) {
    WriteFotaLog(kLogInfo, "************  FoatUpdate SUCCEED  ************");
    // Progress is set to 100 before the success message, so the window ends full whatever
    // percentage was last reported.
    PostMessage(m_hwnd, UM_PROGRESS, 100, 0);
    PostMessage(m_hwnd, UM_UPDATE_SUCCEEDED, 0, 0);
  } else {
    WriteFotaLog(kLogInfo, "************  FoatUpdate FAILED  ************");
    PostMessage(m_hwnd, UM_UPDATE_FAILED, 0, 0);
  }
}

void FotaGuiReporter::EarlyFailure() { PostMessage(m_hwnd, UM_UPDATE_FAILED, 0, 0); }

// A single 3000 ms pause; the console form spends the same time split around its two texts.
void FotaGuiReporter::AfterReboot() { Sleep(3000); }

int FotaGuiReporter::IsModuleReady(int limit) {
  return m_link->IsModuleReady(LOG_TARGET_FOTA, &m_link->m_Port, limit);
}

int FotaGuiReporter::GetVersion(std::string* version) { return m_link->Get_VER(&m_link->m_Port, version); }

int FotaGuiReporter::WaitPortsDisappear() { return m_link->WaitPortsDisappear(""); }

int FotaGuiReporter::WaitReboot(int* comNumber) { return m_link->WaitReboot(comNumber, true); }

// --- Console: everything printed, nothing posted or logged.

void FotaConsoleReporter::Emit(FotaText, const std::string&, const std::string& text, unsigned) {
  // The window text and channel bits are ignored. An empty text, as from a row with no console
  // form, prints nothing.
  if (!text.empty()) Print(text);
}

void FotaConsoleReporter::Banner() {
  const std::string stars = "  " + std::string(70, '*') + "\n";
  const std::string blank = std::string(72, ' ') + "\n";
  Print(stars + "  **********************  FoatUpdate for CmdLine  **********************\n" + stars + blank +
        stars + "  ******************  Initialize Required Parameter  *******************\n" + stars + blank);
}

void FotaConsoleReporter::PacketProgress(int percent, int packetsDone, int packetCount) {
  char line[160];
  std::snprintf(line, sizeof line,
                "[Foat Info]---> Step 5: Progress:[%d], Current Packages:[%d], Total Packages:[%d]...\n", percent,
                packetsDone, packetCount);
  Print(line);
}

void FotaConsoleReporter::Finish(bool success) {
  const char* line = success ? "  ************************  FoatUpdate SUCCEED  ************************\n"
                             : "  ************************  FoatUpdate FAILED   ************************\n";
  for (int i = 0; i < 3; ++i) Print(line);
}

void FotaConsoleReporter::AfterReboot() {
  Sleep(1000);
  Say(FotaText::RestartDone);
  Sleep(2000);
  Say(FotaText::CheckVersion);
}

int FotaConsoleReporter::IsModuleReady(int limit) { return IsModuleReadyCmdLine(&m_link->m_Port, limit); }

int FotaConsoleReporter::GetVersion(std::string* version) { return Get_VERCmdLine(&m_link->m_Port, version); }

int FotaConsoleReporter::WaitPortsDisappear() { return m_link->WaitPortsDisappearCmdLine(""); }

int FotaConsoleReporter::WaitReboot(int* comNumber) { return m_link->WaitRebootCmdLine(comNumber, true); }
