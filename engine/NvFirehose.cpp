/*
 * Runs NV partition backup and restore over Firehose as fixed step lists handed to
 * RunFirehoseSteps. Both sequences first build an NvFirehosePaths from the programmer path and COM
 * number: the port node, the programmer's folder, that folder's rawprogram_nand_ list and the two
 * loader executables. They log each missing loader file and go on regardless. The backup then
 * writes its read and write lists and keeps earlier dumps before the handshake, read and reset
 * steps. The restore writes a one-row restore list before the handshake, write, set-active and
 * reset steps. A failed generation returns its DL_ERR code before any loader step runs.
 */
#include "engine/NvFirehose.h"

#include "device/AnsiText.h"
#include "device/ComThreadProcess.h"
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "engine/FirehoseSteps.h"
#include "engine/LoaderCommands.h"
#include "engine/ModuleTextNames.h"
#include "engine/NvFirehoseTexts.h"
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

namespace {

// The reference's type picks the qm::FileExists that takes a wide string.
bool (&Exists)(const std::wstring&) = qm::FileExists;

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
  // A missing file adds only a log line; the paths are returned either way, so the caller still
  // goes on to generate its lists.
  NvFirehosePaths paths = MakeNvFirehosePaths(report, programmerPath, comNumber);
  if (!Exists(paths.firmwareFolder + L"/FHLoaderErase.xml")) report.Log(lines.eraseXml);
  if (!Exists(paths.protocolServer)) report.Log(lines.protocolServer);
  if (!Exists(paths.binLoader)) report.Log(lines.binLoader);
  return paths;
}

}  // namespace

NvFirehosePaths MakeNvFirehosePaths(const Reporter& report, const std::wstring& programmerPath, int comNumber) {
  NvFirehosePaths paths;
  paths.portPath = LoaderPortPath(comNumber);
  // Only '/' counts as a separator: "fw/prog.mbn" gives firmwareFolder "fw" and searchFolder
  // "fw/", while a path without '/' leaves both empty, so the list search runs on "".
  const std::size_t slash = programmerPath.find_last_of(L'/');
  if (slash != std::wstring::npos) {
    paths.firmwareFolder = programmerPath.substr(0, slash);
    paths.searchFolder = programmerPath.substr(0, slash + 1);
  }
  // The same list the download sequence takes.
  FindListForRun(report, paths.searchFolder, &paths.rawprogramName, L"rawprogram_nand_");
  paths.rawprogramPath = paths.firmwareFolder + L"/" + paths.rawprogramName;
  paths.protocolServer = QualcommLoaderPath(PROTOCOL_SERVER_EXE);
  paths.binLoader = QualcommLoaderPath(BIN_LOADER_EXE);
  return paths;
}

LoaderCommand NvHandshakeCommand(const std::wstring& module, const NvFirehosePaths& paths,
                                 const std::wstring& programmerPath) {
  // Both forms get the same protocol server, port node and programmer; only
  // NeedsLongHandshake(module) decides between them.
  return NeedsLongHandshake(module) ? LongHandshakeCommand(paths.protocolServer, paths.portPath, programmerPath)
                                    : ShortHandshakeCommand(paths.protocolServer, paths.portPath, programmerPath);
}

int CUpdateEngine::NvBackupFirehose(const Reporter& report, std::wstring programmerPath, int comNumber) {
  m_nProgress = 0;
  const std::wstring readStem = NvReadStem(*this);
  const NvFirehosePaths paths = Prepare(report, programmerPath, comNumber, kBackupMissing);

  const std::wstring sn = SerialNumberForDumpNames(report, m_csSN);
  // This fills m_nvDumps and m_nvDumpRows, which KeepEarlierNvDumps walks next, so it must come
  // first. An empty serial makes each dump name carry a tick count instead.
  if (GenerateReadWriteXML(paths.rawprogramPath, paths.firmwareFolder, sn) == -1) {
    report.Log("[NV BACKUP]: GenerateReadWriteXML: bak_file_path=" + WideToAnsi(paths.rawprogramPath) +
               ", m_csSN=" + WideToAnsi(sn) + " \n");
    report.Say(nv_text::XmlGenerationFailed);
    return DL_ERR_PROGRAMMER;
  }
  // Stops before the handshake, so the module is not touched when an earlier dump cannot be kept.
  if (!KeepEarlierNvDumps(report)) {
    report.Say(nv_text::BackupFailed);
    return DL_ERR_NV_READ;
  }
  using namespace nv_text;
  // Steps run in this order. The backup's handshake has no countdown before it; the read and reset
  // each have one.
  return RunFirehoseSteps(
      *this, report,
      {{.command = NvHandshakeCommand(m_csModule, paths, programmerPath),
        .tool = TOOL_STEP_SAHARA,
        .starts = &BackupHandshakeStarts,
        .done = &BackupHandshakeDone,
        .failed = &BackupHandshakeFailed,
        .error = DL_ERR_SAHARA},
       {.countdownFirst = true,
        .command = SendGeneratedXmlCommand(paths.binLoader, paths.portPath, readStem, paths.firmwareFolder),
        .tool = TOOL_STEP_NV_READ,
        .starts = &BackupStarts,
        .done = &BackupDone,
        .failed = &BackupFailed,
        .error = DL_ERR_NV_READ},
       {.countdownFirst = true,
        .command = ResetCommand(paths.binLoader, paths.portPath),
        .tool = TOOL_STEP_RESET,
        .starts = &BackupResetStarts,
        .done = &BackupResetDone,
        .failed = &BackupResetFailed,
        .error = DL_ERR_RESET}});
}

int CUpdateEngine::NvRestoreFirehose(const Reporter& report, std::wstring programmerPath, std::wstring nvFilePath,
                                     int comNumber) {
  m_nProgress = 0;
  const NvFirehosePaths paths = Prepare(report, programmerPath, comNumber, kRestoreMissing);

  // Refuses a dump that is missing, empty, off its row's size or matched by no row, after its own
  // message box. Each such case returns DL_ERR_PROGRAMMER before the module is touched.
  if (GenerateRestoreXML(paths.rawprogramPath, paths.firmwareFolder, nvFilePath, AnsiToWide(m_csSN),
                         NvReserve()) == -1) {
    report.Say(nv_text::RestoreXmlFailed);
    return DL_ERR_PROGRAMMER;
  }
  using namespace nv_text;
  return RunFirehoseSteps(
      *this, report,
      {{.countdownFirst = true,
        .command = NvHandshakeCommand(m_csModule, paths, programmerPath),
        .tool = TOOL_STEP_SAHARA,
        .starts = &RestoreHandshakeStarts,
        .done = &RestoreHandshakeDone,
        .failed = &RestoreHandshakeFailed,
        .error = DL_ERR_SAHARA},
       {.countdownFirst = true,
        .command = SendGeneratedXmlCommand(paths.binLoader, paths.portPath, NV_RESTORE_SEND_STEM, paths.firmwareFolder),
        .tool = TOOL_STEP_NV_WRITE,
        .starts = &RestoreStarts,
        .done = &RestoreDone,
        .failed = &RestoreFailed,
        .error = DL_ERR_NV_WRITE},
       {.countdownFirst = true,
        .command = SetActivePartitionCommand(paths.binLoader, paths.portPath),
        .tool = TOOL_STEP_SET_ACTIVE,
        .starts = &SetActiveStarts,
        .done = &SetActiveDone,
        .failed = &SetActiveFailed,
        .error = DL_ERR_SET_ACTIVE},
       {.command = ResetCommand(paths.binLoader, paths.portPath),
        .tool = TOOL_STEP_RESET,
        .starts = &RestoreResetStarts,
        .done = &RestoreResetDone,
        .failed = &RestoreResetFailed,
        .error = DL_ERR_RESET}});
}
