// The module queries, written once for both front ends: each exchange goes through the
// link object's Send_Recv_A_While and is logged into the reporter's log, if it has one.
#include "device/ModuleQueries.h"

#include "device/AnsiText.h"
#include "device/AtReply.h"
#include "device/ComThreadProcess.h"
#include "device/LogFile.h"
#include "device/WholePackageLog.h"
#include "device/Reporter.h"
#include "platform/core/Clock.h"
#include "platform/core/Text.h"
#include "settings/ConfigUpdater.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

// Who a query talks through and where its lines go.
struct QueryChannel {
  const Reporter& report;

  void Ask(CSerialPort* port, DWORD limitMs, const std::string& command, std::string* reply) const {
    ComThread_Process::GetInstance()->Send_Recv_A_While(report, port, limitMs, command, reply);
  }
  void Log(const std::string& line) const { report.Log(line); }
  // False only for LogTarget::None; ModuleReady then neither counts its tries nor logs them.
  bool Logs() const { return report.LogsTo() != LogTarget::None; }
};

// The whole-package queries, whichever front end runs them.
const ConsoleReporter WHOLE_PACKAGE_REPORT(LogTarget::WholePackage);
// Defined after WHOLE_PACKAGE_REPORT, so the reference binds to an already built reporter;
// reversing the two definitions would bind it to an object not yet constructed.
const QueryChannel WHOLE_PACKAGE_LOG{WHOLE_PACKAGE_REPORT};

// The name is upper-cased as ASCII before the suffix goes on: L"abc" with "?\r\n" gives
// "ABC?\r\n".
std::string CommandFrom(const std::wstring& name, const char* suffix) {
  return qm::ToUpperAscii(WideToAnsi(name)) + suffix;
}

struct ParsedReply {
  std::vector<std::wstring> codes, quoted, fields, lines;
  explicit ParsedReply(const std::string& reply) { ParseAtReply(reply, codes, quoted, fields, lines); }
};

std::string ExchangeLine(const char* name, const std::string& command, const std::string& reply, unsigned windowMs) {
  return std::string(name) + "(): send = [" + command + "], recv = [" + reply + "], spend time = [" +
         std::to_string(windowMs) + "]s";
}

// Takes the first parsed line longer than six characters; only lines ended by CR or LF count, and
// any "+NAME:" prefix is already gone. When there is none, version stays empty and -1 is returned.
int GetVersion(const QueryChannel& channel, CSerialPort* port, std::string* version) {
  version->clear();
  const std::string command = "ATI8\r\n";
  std::string reply;
  channel.Ask(port, VERSION_REPLY_WINDOW_MS, command, &reply);
  channel.Log(ExchangeLine("Get_VER", command, reply, VERSION_REPLY_WINDOW_MS));
  ParsedReply parsed(reply);
  for (const std::wstring& line : parsed.lines) {
    if (line.size() > 6) {  // passes over the echoed "ATI8" and "OK"
      *version = WideToAnsi(line);
      return 1;
    }
  }
  return -1;
}

// A try succeeds on "OK" or "ok" anywhere, or on any reply longer than 15 characters.
bool ReadyReply(const std::string& reply) {
  // A reply of 16 or more characters counts even without OK.
  return reply.find("OK") != std::string::npos || reply.find("ok") != std::string::npos || reply.size() > 15;
}

// Never reset, so the try numbers logged keep growing across calls and runs.
int g_readyTriesPhase1 = 0;
int g_readyTriesPhase2 = 0;

// Phase one repeats ATI8 until a ready reply or until the counted budget reaches limitS; phase two
// then always runs the configured readiness query on the same budget. Only failed tries add to the
// budget, a fixed amount each, not measured time. Success in phase two gives 1; running out there
// gives phase one's result. Example: limitS 0 makes exactly one try in each phase.
int ModuleReady(const QueryChannel& channel, CSerialPort* port, int limitS) {
  int result = -1;
  int budgetS = 0;
  // Logs the budget as it stands after this try's increment.
  auto tryLine = [&](const std::string& command, const std::string& reply, int* counter) {
    if (!channel.Logs()) return;
    const int tries = ++*counter;
    channel.Log("IsModuleReady(): send = [" + command + "], recv = [" + reply + "], try [" + std::to_string(tries) +
                "], spend time = [" + std::to_string(budgetS) + "]s, limit time = [" + std::to_string(limitS) + "]");
  };
  const std::string probe = "ATI8\r\n";
  for (;;) {
    std::string reply;
    channel.Ask(port, READY_REPLY_WINDOW_MS, probe, &reply);
    if (ReadyReply(reply)) {
      result = 1;
      break;
    }
    Sleep(READY_RETRY_PAUSE_MS);
    budgetS += READY_BUDGET_PER_FAILED_TRY_S;
    tryLine(probe, reply, &g_readyTriesPhase1);
    if (limitS <= budgetS) break;
  }
  const std::string readiness = ReadyQueryCommand();
  for (;;) {
    std::string reply;
    channel.Ask(port, READY_REPLY_WINDOW_MS, readiness, &reply);
    // Upper-cased first, so a lowercase "ok" matches "OK".
    reply = qm::ToUpperAscii(reply);
    if (ReadyReply(reply)) return 1;
    Sleep(READY_RETRY_PAUSE_MS);
    budgetS += READY_BUDGET_PER_FAILED_TRY_S;
    tryLine(readiness, reply, &g_readyTriesPhase2);
    if (limitS <= budgetS) return result;
  }
}

}  // namespace

// Each builder reads the configured command name anew on every call.
std::string ModelQueryCommand() { return CommandFrom(CConfigUpdater::GetInstance()->m_CGMM, "?\r\n"); }
std::string ReadyQueryCommand() { return CommandFrom(CConfigUpdater::GetInstance()->m_CGMR, "?\r\n"); }
// SN and IMEI use the same configured name with different arguments.
std::string SnQueryCommand() { return CommandFrom(CConfigUpdater::GetInstance()->m_QXSN, "=0,5\r\n"); }
std::string ImeiQueryCommand() { return CommandFrom(CConfigUpdater::GetInstance()->m_QXSN, "=0,7\r\n"); }
std::string SysEnableCommand() { return CommandFrom(CConfigUpdater::GetInstance()->m_SYSEN, "=1\r\n"); }

int ComThread_Process::Get_Modual_Name(CSerialPort* port, std::string* model) {
  model->clear();
  const std::string command = ModelQueryCommand();
  std::string reply;
  WHOLE_PACKAGE_LOG.Ask(port, MODEL_REPLY_WINDOW_MS, command, &reply);
  WHOLE_PACKAGE_LOG.Log(ExchangeLine("Get_Modual_Name", command, reply, MODEL_REPLY_WINDOW_MS));
  ParsedReply parsed(reply);
  // Success needs at least one closed quoted string; the whole raw reply, not the quoted text,
  // goes into model.
  if (parsed.quoted.empty()) return -1;
  *model = reply;  // the caller cuts the name out of the whole reply
  return 1;
}

int ComThread_Process::Get_VER(const Reporter& report, CSerialPort* port, std::string* version) {
  return GetVersion({report}, port, version);
}

// Both queries are sent before either reply is parsed; each output takes the first quoted string
// of its reply and stays empty when there is none.
void ComThread_Process::Get_SN_IMEI(CSerialPort* port, std::string* sn, std::string* imei) {
  sn->clear();
  imei->clear();
  const std::string snCommand = SnQueryCommand();
  std::string snReply;
  WHOLE_PACKAGE_LOG.Ask(port, SN_IMEI_REPLY_WINDOW_MS, snCommand, &snReply);
  WHOLE_PACKAGE_LOG.Log(ExchangeLine("Get_SN_IMEI", snCommand, snReply, SN_IMEI_REPLY_WINDOW_MS));
  const std::string imeiCommand = ImeiQueryCommand();
  std::string imeiReply;
  WHOLE_PACKAGE_LOG.Ask(port, SN_IMEI_REPLY_WINDOW_MS, imeiCommand, &imeiReply);
  WHOLE_PACKAGE_LOG.Log(ExchangeLine("Get_SN_IMEI", imeiCommand, imeiReply, SN_IMEI_REPLY_WINDOW_MS));
  ParsedReply snParsed(snReply);
  if (!snParsed.quoted.empty()) {
    *sn = WideToAnsi(snParsed.quoted.front());
    WHOLE_PACKAGE_LOG.Log("Get_SN_IMEI(): get SN = [" + *sn + "]");
  }
  ParsedReply imeiParsed(imeiReply);
  if (!imeiParsed.quoted.empty()) {
    *imei = WideToAnsi(imeiParsed.quoted.front());
    WHOLE_PACKAGE_LOG.Log("Get_SN_IMEI(): get IMEI = [" + *imei + "]");
  }
}

int ComThread_Process::IsModuleReady(const Reporter& report, CSerialPort* port, int limit) {
  return ModuleReady({report}, port, limit);
}

void ComThread_Process::Set_SYS_EN(CSerialPort* port) {
  const std::string command = SysEnableCommand();
  std::string reply;
  WHOLE_PACKAGE_LOG.Ask(port, SYS_EN_REPLY_WINDOW_MS, command, &reply);
  // The reply is only logged, never checked.
  WHOLE_PACKAGE_LOG.Log(ExchangeLine("Set_SYS_EN", command, reply, SYS_EN_REPLY_WINDOW_MS));
}

// Returns 1 when different and -1 when equal. Lengths are compared first, then each byte through
// tolower, so "Abc" and "aBC" give -1.
int IsTextDifferent(std::string first, std::string second) {
  if (first.size() != second.size()) return 1;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(first[i])) != std::tolower(static_cast<unsigned char>(second[i])))
      return 1;
  }
  return -1;
}
