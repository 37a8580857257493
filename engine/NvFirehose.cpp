#include "engine/NvFirehose.h"

#include "device/AnsiText.h"
#include "device/ComThreadProcess.h"
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "engine/LoaderCommands.h"
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

namespace {

bool (&Exists)(const std::wstring&) = qm::FileExists;

// A failure: logged as it stands (it may hold paths, so it is never a format), then
// posted with its line end.
void ReportFailure(const Reporter& report, const std::string& text) { report.Send(text, TO_LOG | TO_STATUS); }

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
NvFirehosePaths Prepare(const Reporter& report, const std::wstring& programmerPath, int comNumber,
                        const MissingFileLines& lines) {
  NvFirehosePaths paths = MakeNvFirehosePaths(programmerPath, comNumber);
  if (!Exists(paths.firmwareFolder + L"/FHLoaderErase.xml")) report.Log(lines.eraseXml);
  if (!Exists(paths.protocolServer)) report.Log(lines.protocolServer);
  if (!Exists(paths.binLoader)) report.Log(lines.binLoader);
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

int CUpdateEngine::NvBackupFirehose(const Reporter& report, std::wstring programmerPath, int comNumber) {
  m_nProgress = 0;
  const std::wstring readStem = m_csNvReadFile.empty() ? AnsiToWide(NV_READ_XML_STEM) : m_csNvReadFile;
  const NvFirehosePaths paths = Prepare(report, programmerPath, comNumber, kBackupMissing);

  if (AllEmpty(m_csNvReserve) &&
      report.Ask(NV_NO_SECTIONS_QUESTION, NV_NO_SECTIONS_CAPTION, MB_YESNO) == IDNO) {
    return DL_OK;
  }
  const std::wstring sn = AnsiToWide(m_csSN);
  if (GenerateReadWriteXML(paths.rawprogramPath, paths.firmwareFolder, sn) == -1) {
    report.Log("[NV BACKUP]: GenerateReadWriteXML: bak_file_path=" + WideToAnsi(paths.rawprogramPath) +
               ", m_csSN=" + WideToAnsi(sn) + " \n");
    ReportFailure(report, "[NV BACKUP]: GenerateReadWriteXML Failed\n");
    return DL_ERR_PROGRAMMER;
  }
  if (!KeepEarlierNvDumps(report)) {
    ReportFailure(report, "[NV BACKUP]: Backup NV partition failed!\n");
    return DL_ERR_NV_READ;
  }
  report.Status("[NV BACKUP]: Starting the Sahara service...");
  if (!RunToolAndWatch(report, NvHandshakeCommand(m_csModule, paths, programmerPath), TOOL_STEP_SAHARA)) {
    ReportFailure(report, "[NV BACKUP]: Error->SAHARA handshake fail! Please retry!\n");
    return DL_ERR_SAHARA;
  }
  report.Status("[NV BACKUP]: SAHARA handshake success...");
  Countdown2s(report);
  report.Status("[NV BACKUP]: Start backing up files...");
  if (!RunNvBackupLoader(report, SendGeneratedXmlCommand(paths.binLoader, paths.portPath, readStem, paths.firmwareFolder),
                         readStem)) {
    ReportFailure(report, "[NV BACKUP]: Backup NV partition failed!\n");
    return DL_ERR_NV_READ;
  }
  report.Status("[NV BACKUP]: Finish backing up files...");
  Countdown2s(report);
  report.Status("[NV BACKUP]: Backup finish, Prepare to Reset Module...");
  if (!RunToolAndWatch(report, ResetCommand(paths.binLoader, paths.portPath), TOOL_STEP_RESET)) {
    ReportFailure(report, "[NV BACKUP]: Error->Reset module fail! Please restart the module!\n");
    return DL_ERR_RESET;
  }
  report.Status("[NV BACKUP]: Please wait until the module restart finish!!!");
  return DL_OK;
}

int CUpdateEngine::NvRestoreFirehose(const Reporter& report, std::wstring programmerPath, std::wstring nvFilePath,
                                     int comNumber) {
  m_nProgress = 0;
  const NvFirehosePaths paths = Prepare(report, programmerPath, comNumber, kRestoreMissing);

  if (GenerateRestoreXML(paths.rawprogramPath, paths.firmwareFolder, nvFilePath, AnsiToWide(m_csSN)) == -1) {
    ReportFailure(report, "[NV RESTORE]: GenerateRestoreXML Failed\n");
    return DL_ERR_PROGRAMMER;
  }
  Countdown2s(report);
  report.Status("[NV RESTORE]: Starting the Sahara service...");
  if (!RunToolAndWatch(report, NvHandshakeCommand(m_csModule, paths, programmerPath), TOOL_STEP_SAHARA)) {
    ReportFailure(report, "[NV RESTORE]: SAHARA handshake fail! Please retry!\n");
    return DL_ERR_SAHARA;
  }
  report.Status("[NV RESTORE]: SAHARA handshake success...");
  Countdown2s(report);
  report.Status("[NV RESTORE]: Start restore NV files...");
  if (!RunToolAndWatch(report,
                       SendGeneratedXmlCommand(paths.binLoader, paths.portPath, NV_RESTORE_SEND_STEM,
                                               paths.firmwareFolder),
                       TOOL_STEP_NV_WRITE)) {
    ReportFailure(report, "[NV RESTORE]: Errror->Restore NV partition failed!\n");
    return DL_ERR_NV_WRITE;
  }
  report.Status("[NV RESTORE]: Finish restore NV files...");
  Countdown2s(report);
  report.Status("[NV RESTORE]: Start set active partition...");
  if (!RunToolAndWatch(report, SetActivePartitionCommand(paths.binLoader, paths.portPath), TOOL_STEP_SET_ACTIVE)) {
    ReportFailure(report, "[NV RESTORE]: Error->Set active partition fail! Please restart the module!\n");
    return DL_ERR_SET_ACTIVE;
  }
  report.Status("[NV RESTORE]: Finish set active partition...");
  report.Status("[NV RESTORE]: Restore finish, Prepare to Reset Module...");
  if (!RunToolAndWatch(report, ResetCommand(paths.binLoader, paths.portPath), TOOL_STEP_RESET)) {
    ReportFailure(report, "[NV RESTORE]: Error->Reset module fail! Please restart the module!\n");
    return DL_ERR_RESET;
  }
  report.Status("[NV RESTORE]: Please wait until the module restart finish!!!");
  return DL_OK;
}
