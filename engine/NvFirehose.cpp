#include "engine/NvFirehose.h"

#include "device/AnsiText.h"
#include "device/ComThreadProcess.h"
#include "device/SharedTypes.h"
#include "engine/LoaderCommands.h"
#include "engine/LoaderRunner.h"
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

namespace {

bool (&Exists)(const std::wstring&) = qm::FileExists;

// A failure: logged as it stands (it may hold paths, so it is never a format), then
// posted with its line end.
void ReportFailure(HWND hwnd, const std::string& text) {
  LogWholePk(text);
  PostText(hwnd, text);
}

// The lines that note a missing file; only logged.
struct MissingFileLines {
  const char* eraseXml;
  const char* protocolServer;
  const char* binLoader;
};

constexpr MissingFileLines kBackupMissing = {
    "[NV BACKUP]: FHLoaderErase.xml file not exist!\n",
    "[info] ProtocolServer.exe file not exist!\n",
    "[NV BACKUP]: BinLoader.exe file not exist!\n",
};
constexpr MissingFileLines kRestoreMissing = {
    "[NV RESTORE]: FHLoaderErase.xml file not exist!\n",
    "[NV RESTORE]: ProtocolServer.exe file not exist!\n",
    "[NV RESTORE]: BinLoader.exe file not exist!\n",
};

// The preparation both sequences share: the paths, and a note for each missing file.
NvFirehosePaths Prepare(const std::wstring& programmerPath, int comNumber, const MissingFileLines& lines) {
  NvFirehosePaths paths = MakeNvFirehosePaths(programmerPath, comNumber);
  if (!Exists(paths.firmwareFolder + L"/FHLoaderErase.xml")) LogWholePk(lines.eraseXml);
  if (!Exists(paths.protocolServer)) LogWholePk(lines.protocolServer);
  if (!Exists(paths.binLoader)) LogWholePk(lines.binLoader);
  return paths;
}

bool AllEmpty(const std::wstring (&reserve)[NV_RESERVE_SLOTS]) {
  for (const std::wstring& entry : reserve)
    if (!entry.empty()) return false;
  return true;
}

}  // namespace

NvFirehosePaths MakeNvFirehosePaths(const std::wstring& programmerPath, int comNumber) {
  NvFirehosePaths paths;
  paths.portPath = LoaderPortPath(comNumber);
  const std::size_t slash = programmerPath.find_last_of(L'/');
  if (slash != std::wstring::npos) {
    paths.firmwareFolder = programmerPath.substr(0, slash);
    paths.searchFolder = programmerPath.substr(0, slash + 1);
  }
  FindFileInDir(paths.searchFolder, &paths.rawprogramName, L".xml", L"rawprogram_nand_");
  paths.rawprogramPath = paths.firmwareFolder + L"/" + paths.rawprogramName;
  paths.protocolServer = QualcommLoaderPath(PROTOCOL_SERVER_EXE);
  paths.binLoader = QualcommLoaderPath(BIN_LOADER_EXE);
  return paths;
}

std::wstring NvHandshakeCommand(const std::wstring& module, const NvFirehosePaths& paths,
                                const std::wstring& programmerPath) {
  return NeedsLongHandshake(module) ? LongHandshakeCommand(paths.protocolServer, paths.portPath, programmerPath)
                                    : ShortHandshakeCommand(paths.protocolServer, paths.portPath, programmerPath);
}

int CUpdateEngine::NvBackupFirehose(HWND hwnd, std::wstring programmerPath, int comNumber) {
  m_nProgress = 0;
  const std::wstring readStem = m_csNvReadFile.empty() ? AnsiToWide(NV_READ_XML_STEM) : m_csNvReadFile;
  const NvFirehosePaths paths = Prepare(programmerPath, comNumber, kBackupMissing);

  if (AllEmpty(m_csNvReserve) &&
      MessageBox(hwnd, NV_NO_SECTIONS_QUESTION, NV_NO_SECTIONS_CAPTION, MB_YESNO) == IDNO) {
    return DL_OK;
  }
  const std::wstring sn = AnsiToWide(m_csSN);
  if (GenerateReadWriteXML(paths.rawprogramPath, paths.firmwareFolder, sn) == -1) {
    LogWholePk("[NV BACKUP]: GenerateReadWriteXML: bak_file_path=" + WideToAnsi(paths.rawprogramPath) +
               ", m_csSN=" + WideToAnsi(sn) + " \n");
    ReportFailure(hwnd, "[NV BACKUP]: GenerateReadWriteXML Failed\n");
    return DL_ERR_PROGRAMMER;
  }
  PostText(hwnd, "[NV BACKUP]: Starting the Sahara service...");
  if (!RunToolAndWatch(hwnd, NvHandshakeCommand(m_csModule, paths, programmerPath), TOOL_STEP_SAHARA)) {
    ReportFailure(hwnd, "[NV BACKUP]: Error->SAHARA handshake fail! Please retry!\n");
    return DL_ERR_SAHARA;
  }
  PostText(hwnd, "[NV BACKUP]: SAHARA handshake success...");
  Countdown2s(hwnd);
  PostText(hwnd, "[NV BACKUP]: Start backing up files...");
  if (!RunToolAndWatch(hwnd, SendGeneratedXmlCommand(paths.binLoader, paths.portPath, readStem, paths.firmwareFolder),
                       TOOL_STEP_NV_READ)) {
    ReportFailure(hwnd, "[NV BACKUP]: Backup NV partition failed!\n");
    return DL_ERR_NV_READ;
  }
  PostText(hwnd, "[NV BACKUP]: Finish backing up files...");
  Countdown2s(hwnd);
  PostText(hwnd, "[NV BACKUP]: Backup finish, Prepare to Reset Module...");
  if (!RunToolAndWatch(hwnd, ResetCommand(paths.binLoader, paths.portPath), TOOL_STEP_RESET)) {
    ReportFailure(hwnd, "[NV BACKUP]: Error->Reset module fail! Please restart the module!\n");
    return DL_ERR_RESET;
  }
  PostText(hwnd, "[NV BACKUP]: Please wait until the module restart finish!!!");
  return DL_OK;
}

int CUpdateEngine::NvRestoreFirehose(HWND hwnd, std::wstring programmerPath, std::wstring nvFilePath, int comNumber) {
  m_nProgress = 0;
  const NvFirehosePaths paths = Prepare(programmerPath, comNumber, kRestoreMissing);

  if (GenerateRestoreXML(paths.rawprogramPath, paths.firmwareFolder, nvFilePath, AnsiToWide(m_csSN)) == -1) {
    ReportFailure(hwnd, "[NV RESTORE]: GenerateRestoreXML Failed\n");
    return DL_ERR_PROGRAMMER;
  }
  Countdown2s(hwnd);
  PostText(hwnd, "[NV RESTORE]: Starting the Sahara service...");
  if (!RunToolAndWatch(hwnd, NvHandshakeCommand(m_csModule, paths, programmerPath), TOOL_STEP_SAHARA)) {
    ReportFailure(hwnd, "[NV RESTORE]: SAHARA handshake fail! Please retry!\n");
    return DL_ERR_SAHARA;
  }
  PostText(hwnd, "[NV RESTORE]: SAHARA handshake success...");
  Countdown2s(hwnd);
  PostText(hwnd, "[NV RESTORE]: Start restore NV files...");
  if (!RunToolAndWatch(hwnd,
                       SendGeneratedXmlCommand(paths.binLoader, paths.portPath, NV_RESTORE_SEND_STEM,
                                               paths.firmwareFolder),
                       TOOL_STEP_NV_WRITE)) {
    ReportFailure(hwnd, "[NV RESTORE]: Errror->Restore NV partition failed!\n");
    return DL_ERR_NV_WRITE;
  }
  PostText(hwnd, "[NV RESTORE]: Finish restore NV files...");
  Countdown2s(hwnd);
  PostText(hwnd, "[NV RESTORE]: Start set active partition...");
  if (!RunToolAndWatch(hwnd, SetActivePartitionCommand(paths.binLoader, paths.portPath), TOOL_STEP_SET_ACTIVE)) {
    ReportFailure(hwnd, "[NV RESTORE]: Error->Set active partition fail! Please restart the module!\n");
    return DL_ERR_SET_ACTIVE;
  }
  PostText(hwnd, "[NV RESTORE]: Finish set active partition...");
  PostText(hwnd, "[NV RESTORE]: Restore finish, Prepare to Reset Module...");
  if (!RunToolAndWatch(hwnd, ResetCommand(paths.binLoader, paths.portPath), TOOL_STEP_RESET)) {
    ReportFailure(hwnd, "[NV RESTORE]: Error->Reset module fail! Please restart the module!\n");
    return DL_ERR_RESET;
  }
  PostText(hwnd, "[NV RESTORE]: Please wait until the module restart finish!!!");
  return DL_OK;
}
