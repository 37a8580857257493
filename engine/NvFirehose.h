// Firehose NV partition backup and restore on a module in download mode
// (CUpdateEngine::NvBackupFirehose / NvRestoreFirehose): the generated read or restore
// list, the Sahara handshake, BinLoader's read or write, and the reset.
#pragma once
#include "engine/LoaderCommands.h"

#include <string>

// The restore list as BinLoader is given it (".xml" is appended), whatever the settings say.
constexpr const wchar_t* NV_RESTORE_SEND_STEM = L"./Zorvane_NVBak_Restore";

// What the loader runs of one sequence work with, made from the programmer path.
struct NvFirehosePaths {
  std::wstring portPath;        // device node of the QDLoader port
  std::wstring firmwareFolder;  // programmer's folder without the trailing '/'
  std::wstring searchFolder;    // programmer's folder with the trailing '/' ("" when none)
  std::wstring rawprogramName;  // first "rawprogram_nand_*.xml" of the folder ("" when none)
  std::wstring rawprogramPath;  // firmwareFolder + '/' + rawprogramName
  std::wstring protocolServer;
  std::wstring binLoader;
};

class Reporter;

NvFirehosePaths MakeNvFirehosePaths(const Reporter& report, const std::wstring& programmerPath, int comNumber);

// The Sahara handshake of the NV sequences: the long form when MODULE holds "310" or "420".
LoaderCommand NvHandshakeCommand(const std::wstring& module, const NvFirehosePaths& paths,
                                 const std::wstring& programmerPath);
