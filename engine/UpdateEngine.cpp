/*
 * Holds the engine's constructor and the small free helpers the workflows share for naming ports,
 * building the download-mode command, reading modem_ver.txt, finding a list file, locating ports
 * and showing a countdown. The helpers keep no state between calls. Those that hand out text in
 * new[] buffers leave the freeing to the receiver. The list search sorts the folder by name, so
 * the same folder always gives the same file.
 */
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
  // Slot 0 holds NVRESERVE1: the settings are numbered from 1, the slots from 0.
  for (int i = 0; i < NV_RESERVE_SLOTS; ++i) m_csNvReserve[i] = settings->NvReserve(i + 1);
}

CUpdateEngine::~CUpdateEngine() = default;

int ClassifyPortName(const std::wstring& portName) {
  auto has = [&portName](const wchar_t* part) { return portName.find(part) != std::wstring::npos; };
  // The AT test comes first and matches anywhere in the name, so a name holding both "AT" and
  // "QDLoader" counts as an AT port.
  if (has(L"AT") || has(L"Modem")) return PORT_KIND_AT;
  if (has(L"USB Diagnostics")) return PORT_KIND_DIAG;
  if (has(L"QDLoader")) return PORT_KIND_QDLOADER;
  return PORT_KIND_NONE;
}

int BuildEdlSwitchCommand(const std::wstring& /*portName*/, char** command, int* length, std::string* reason) {
  std::string text = qm::ToLowerAscii(qm::WideToUtf8(CConfigUpdater::GetInstance()->m_SYSCMD));
  // The appended text is 19 characters, so with the terminating zero a SYSCMD of up to 80
  // characters fits the 100-byte buffer (80 + 19 + 1 = 100), which matches the limit the message
  // states.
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
  // The buffer was zero-filled by new[](), so the byte after the copied text is already the
  // terminator.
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
  // At most two lines are read: an empty first line falls through to the second, and when both are
  // empty the empty text is still returned as success.
  for (int i = 0; i < 2 && std::getline(in, first); ++i) {
    if (!first.empty() && first.back() == '\r') first.pop_back();
    if (!first.empty()) break;
  }
  *line = qm::Utf8ToWide(first);
  return 1;
}

ListMatch FindFileInDir(const std::wstring& folder, std::wstring* name, const std::wstring& prefix,
                        const std::wstring& suffix) {
  if (folder.empty()) return ListMatch::None;
  // In name order so that the choice does not depend on the disk.
  std::vector<std::filesystem::directory_entry> entries;
  std::error_code error;
  // A folder that cannot be opened leaves the list empty, and the result is None.
  for (const auto& entry : std::filesystem::directory_iterator(qm::WideToUtf8(folder), error)) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  const auto wideName = [](const std::filesystem::directory_entry& entry) {
    return qm::Utf8ToWide(entry.path().filename().string());
  };
  for (const auto& entry : entries) {
    const std::wstring wide = wideName(entry);
    std::error_code ignored;
    // The length test keeps prefix and suffix from overlapping: with prefix "a.xml" and suffix
    // ".xml", the name "a.xml" (5 < 9) is refused.
    if (wide.size() >= prefix.size() + suffix.size() && wide.starts_with(prefix) && wide.ends_with(suffix) &&
        entry.is_regular_file(ignored)) {
      *name = wide;
      return ListMatch::Named;
    }
  }
  // What packages that name their lists otherwise relied on.
  for (const auto& entry : entries) {
    const std::wstring wide = wideName(entry);
    // This fallback needs only both parts somewhere in the name and skips the regular-file test,
    // so a folder or a "rawprogram_nand_0.xml.bak" would qualify.
    if (wide.find(prefix) != std::wstring::npos && wide.find(suffix) != std::wstring::npos) {
      *name = wide;
      return ListMatch::Loosely;
    }
  }
  return ListMatch::None;
}

namespace {
constexpr TextRow<std::string_view, std::string_view, std::string_view> ListFoundLoosely = {
    {{"[info] %s is taken as the %s*.xml list of %s by the looser rule (its name holds both parts): no regular "
      "file there begins with the one and ends with .xml\n",
      TO_LOG, TO_LOG}}};
}  // namespace

void FindListForRun(const Reporter& report, const std::wstring& folder, std::wstring* name,
                    const std::wstring& prefix) {
  // Only a loose match is logged; when nothing matches, *name keeps the caller's earlier value.
  if (FindFileInDir(folder, name, prefix, L".xml") == ListMatch::Loosely) {
    report.Say(ListFoundLoosely, qm::WideToUtf8(*name), qm::WideToUtf8(prefix), qm::WideToUtf8(folder));
  }
}

int FindQDLoaderPortNumber(int* comNumber) { return FindPortNumberOfKind(L"QDLoader", comNumber); }
int FindDiagnosticsPortNumber(int* comNumber) { return FindPortNumberOfKind(L"Diagnostics", comNumber); }

void DupString(const std::string& text, char** copy) {
  // strlen stops at the first zero byte, so text holding an embedded zero is copied only up to it.
  std::size_t length = std::strlen(text.c_str());
  *copy = new char[length + 1]();
  std::memcpy(*copy, text.c_str(), length);
}

namespace {
constexpr TextRow<int> WaitSeconds = {{{"Wait for %d seconds...", TO_STATUS, 0}}};
}  // namespace

void Countdown2s(const Reporter& report) { CountDownSeconds(report, WaitSeconds, 2); }
