// Messages between the serial link, the workflows and the main window.
#pragma once
#include "platform/core/Types.h"
#include "platform/serial/SerialPort.h"  // WM_COMM_RXTEXT, WM_COMM_ERR_DETECTED, CommRxInfo
#include <string>

// Window messages of the workflows to the main window. "Text" is a NUL-terminated
// narrow new[] buffer that the window takes over and frees.
constexpr UINT UM_LOG_TEXT = 0x214D;                // wParam text; lParam 99: no line end added
constexpr UINT UM_UPDATE_SUCCEEDED = 0x214E;
constexpr UINT UM_UPDATE_FAILED = 0x214F;
constexpr UINT UM_PROGRESS = 0x2150;                // wParam percent
constexpr UINT UM_UPDATE_SUCCEEDED_REBOOT = 0x2152; // wParam 1: the module came back and answered
constexpr UINT UM_UPDATE_FAILED_RETRY = 0x2153;     // lParam a code of the workflow
constexpr UINT UM_TOOL_OUTPUT = 0x2154;             // as UM_LOG_TEXT
constexpr UINT UM_STATUS_TEXT = 0x2155;             // wParam text (may be null)
constexpr UINT UM_CHILD_STARTED = 0x291C;           // sent; wParam process handle
constexpr UINT UM_CHILD_ENDED = 0x291D;             // sent; wParam process handle

// lParam of UM_LOG_TEXT / UM_TOOL_OUTPUT that asks the window not to add a line end.
constexpr LPARAM LOG_TEXT_NO_NEWLINE = 99;

// A new[] copy of `text` up to its first NUL, as the text messages carry it.
char* NewMessageText(const std::string& text);

// Frees what a thread message of the serial kit carries (a chunk and its record).
void FreeCommMessage(UINT message, WPARAM wParam, LPARAM lParam);
