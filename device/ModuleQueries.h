// The short AT conversations with a module: members of ComThread_Process
// (Get_Modual_Name, Get_VER, Get_SN_IMEI, IsModuleReady, Set_SYS_EN); below, what they share.
#pragma once
#include "platform/serial/SerialPort.h"
#include <string>

// Reply windows of the exchanges, in clock milliseconds.
constexpr unsigned MODEL_REPLY_WINDOW_MS = 2000;
constexpr unsigned VERSION_REPLY_WINDOW_MS = 2000;
constexpr unsigned SN_IMEI_REPLY_WINDOW_MS = 800;
constexpr unsigned READY_REPLY_WINDOW_MS = 1000;
constexpr unsigned READY_RETRY_PAUSE_MS = 1000;
constexpr unsigned SYS_EN_REPLY_WINDOW_MS = 600;

// IsModuleReady's budget, which its callers' limits are counted in: each failed try adds
// this much, and the log lines show budget and limit as seconds (a try takes about 2 s,
// its reply window and its pause).
constexpr int READY_BUDGET_PER_FAILED_TRY_S = 3;

// 1 when the texts differ (letters compared without regard to case), -1 when equal.
int IsTextDifferent(std::string first, std::string second);

// The command texts, built from the settings: upper-cased name + suffix.
std::string ModelQueryCommand();      // CGMM + "?\r\n"
std::string ReadyQueryCommand();      // CGMR + "?\r\n"
std::string SnQueryCommand();         // QXSN + "=0,5\r\n"
std::string ImeiQueryCommand();       // QXSN + "=0,7\r\n"
std::string SysEnableCommand();       // SYSEN + "=1\r\n"
