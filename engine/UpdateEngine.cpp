#include "engine/UpdateEngine.h"

#include "device/Messages.h"
#include "device/PortDiscovery.h"
#include "device/Reporter.h"
#include "engine/Countdown.h"
#include "settings/ConfigUpdater.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/core/Window.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

void FlashPartition::Clear() { *this = FlashPartition(); }

CUpdateEngine::CUpdateEngine() {
  const CConfigUpdater* settings = CConfigUpdater::GetInstance();
  m_csModule = settings->m_MODULE;
  m_csNvMethod = settings->m_NVMETHOD;
  m_csNvFastFlash = settings->m_NVFASTFLASH;
  m_csNvReadFile = settings->m_NVREADFILE;
  m_csNvWriteFile = settings->m_NVWRITEFILE;
  for (int i = 0; i < NV_RESERVE_SLOTS; ++i) m_csNvReserve[i] = settings->NvReserve(i + 1);
}

CUpdateEngine::~CUpdateEngine() = default;

int ClassifyPortName(const std::wstring& portName) {
  auto has = [&portName](const wchar_t* part) { return portName.find(part) != std::wstring::npos; };
  if (has(L"AT") || has(L"Modem")) return PORT_KIND_AT;
  if (has(L"USB Diagnostics")) return PORT_KIND_DIAG;
  if (has(L"QDLoader")) return PORT_KIND_QDLOADER;
  return PORT_KIND_NONE;
}

int BuildEdlSwitchCommand(const std::wstring& /*portName*/, char** command, int* length, std::string* reason) {
  std::string text = qm::ToLowerAscii(qm::WideToUtf8(CConfigUpdater::GetInstance()->m_SYSCMD));
  text += "=\"sys_reboot edl\"\r\n";
  *command = nullptr;
  *length = 0;
  // The buffer keeps a terminating zero after the command.
  if (text.size() + 1 > static_cast<std::size_t>(EDL_COMMAND_BUFFER_BYTES)) {
    if (reason) {
      *reason = "SYSCMD setting too long for the download-mode command (at most " +
                std::to_string(EDL_COMMAND_BUFFER_BYTES - 20) + " characters)";
    }
    return -1;
  }
  *command = new char[EDL_COMMAND_BUFFER_BYTES]();
  std::memcpy(*command, text.data(), text.size());
  *length = static_cast<int>(text.size());
  return 1;
}

int ReadModemVer(const std::wstring& firmwarePath, std::wstring* line) {
  line->clear();
  if (firmwarePath.empty()) return 0;
  std::string path = qm::WideToUtf8(firmwarePath);
  std::string file = qm::DirName(path) + "modem_ver.txt";
  std::string content;
  if (!qm::FileExists(file) || !qm::ReadFile(file, &content)) return 0;
  std::istringstream in(content);
  std::string first;
  for (int i = 0; i < 2 && std::getline(in, first); ++i) {
    if (!first.empty() && first.back() == '\r') first.pop_back();
    if (!first.empty()) break;
  }
  *line = qm::Utf8ToWide(first);
  return 1;
}

void FindFileInDir(const std::wstring& folder, std::wstring* name, const std::wstring& part1,
                   const std::wstring& part2) {
  if (folder.empty()) return;
  // Files and folders alike, in name order so that the choice does not depend on the disk.
  std::vector<std::string> entries;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(qm::WideToUtf8(folder), error)) {
    entries.push_back(entry.path().filename().string());
  }
  std::sort(entries.begin(), entries.end());
  for (const std::string& entry : entries) {
    std::wstring wide = qm::Utf8ToWide(entry);
    if (wide.find(part1) != std::wstring::npos && wide.find(part2) != std::wstring::npos) {
      *name = wide;
      return;
    }
  }
}

int FindQDLoaderPortNumber(int* comNumber) { return FindPortNumberOfKind(L"QDLoader", comNumber); }
int FindDiagnosticsPortNumber(int* comNumber) { return FindPortNumberOfKind(L"Diagnostics", comNumber); }

void DupString(const std::string& text, char** copy) {
  std::size_t length = std::strlen(text.c_str());
  *copy = new char[length + 1]();
  std::memcpy(*copy, text.c_str(), length);
}

namespace {
constexpr TextRow<int> WaitSeconds = {{{"Wait for %d seconds...", TO_STATUS, 0}}};
}  // namespace

void Countdown2s(const Reporter& report) { CountDownSeconds(report, WaitSeconds, 2); }
