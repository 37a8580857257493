// The Firehose download sequence: Sahara handshake, NV partition read, erase,
// rawprogram, patch, NV partition write, set active partition, reset.
#include "device/AnsiText.h"
#include "device/SharedTypes.h"
#include "engine/FirehoseReporter.h"
#include "engine/LoaderCommands.h"
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <cwctype>

namespace {

constexpr int PROGRESS_AFTER_RESET = 95;

bool (&Exists)(const std::wstring&) = qm::FileExists;

std::wstring LowerTail(const std::wstring& path, std::size_t count) {
  std::wstring tail = path.size() <= count ? path : path.substr(path.size() - count);
  for (auto& c : tail) c = static_cast<wchar_t>(std::towlower(c));
  return tail;
}

// What one sequence works with, made at its start.
struct SequenceValues {
  std::wstring portPath, extension, readStem, writeStem, firmwareFolder, eraseXml, searchFolder;
  std::wstring rawprogramName, patchName, protocolServer, binLoader;
  bool eraseFileFound = true;
  bool nvPartitions = false;
};

SequenceValues MakeValues(const CUpdateEngine& engine, const std::wstring& programmer, int comNumber) {
  SequenceValues v;
  v.portPath = LoaderPortPath(comNumber);
  v.extension = LowerTail(programmer, 4);
  v.readStem = engine.m_csNvReadFile.empty() ? AnsiToWide(NV_READ_XML_STEM) : engine.m_csNvReadFile;
  v.writeStem = engine.m_csNvWriteFile.empty() ? AnsiToWide(NV_WRITE_XML_STEM) : engine.m_csNvWriteFile;
  std::size_t slash = programmer.find_last_of(L'/');
  v.firmwareFolder = slash == std::wstring::npos ? L"" : programmer.substr(0, slash);
  v.searchFolder = slash == std::wstring::npos ? L"" : programmer.substr(0, slash + 1);
  v.eraseXml = v.firmwareFolder + L"/FHLoaderErase.xml";
  if (!Exists(v.eraseXml)) {
    v.eraseXml = L"FHLoaderErase.xml";
    v.eraseFileFound = false;
  }
  FindFileInDir(v.searchFolder, &v.rawprogramName, L"rawprogram_nand_", L".xml");
  FindFileInDir(v.searchFolder, &v.patchName, L"patch_", L".xml");
  v.protocolServer = QualcommLoaderPath(PROTOCOL_SERVER_EXE);
  v.binLoader = QualcommLoaderPath(BIN_LOADER_EXE);
  for (const std::wstring& reserve : engine.m_csNvReserve) v.nvPartitions = v.nvPartitions || !reserve.empty();
  return v;
}

// One sequence for both front ends; the reporter holds their differences.
int RunFirehoseSequence(CUpdateEngine& engine, HWND hwnd, const std::wstring& programmer, int comNumber,
                        const FirehoseReporter& report) {
  auto run = [&](const std::wstring& command, int step) { return engine.RunToolAndWatch(hwnd, command, step); };
  engine.m_nProgress = 0;
  const SequenceValues v = MakeValues(engine, programmer, comNumber);
  if (!v.eraseFileFound) report.Notice(FirehosePlace::EraseXmlMissing);
  if (!Exists(v.protocolServer)) report.Notice(FirehosePlace::ProtocolServerMissing);
  if (!Exists(v.binLoader)) report.Notice(FirehosePlace::BinLoaderMissing);

  if (v.extension != L".mbn" && v.extension != L".elf") {
    report.WrongExtension();
    return DL_ERR_PROGRAMMER;
  }
  const bool backupNv = g_backupNv == 1 && v.nvPartitions;
  if (backupNv) {
    std::wstring rawprogramPath = v.firmwareFolder + L"/" + v.rawprogramName;
    std::wstring sn = AnsiToWide(engine.m_csSN);
    if (engine.GenerateReadWriteXML(rawprogramPath, v.firmwareFolder, sn) == -1) {
      std::string path = WideToAnsi(rawprogramPath), narrowSn = WideToAnsi(sn);
      report.NoticeText(
          qm::FormatCut(1024, "[info] GenerateReadWriteXML: bak_file_path=%s, m_csSN=%s \n", path.c_str(), narrowSn.c_str()),
          qm::FormatCut(1024, "[Info]---->: GenerateReadWriteXML: bak_file_path=%s, m_csSN=%s \n", path.c_str(),
                        narrowSn.c_str()),
          /*printInConsole=*/false);
      report.FailureLogged(FirehosePlace::XmlGenerationFailed);
      return DL_ERR_PROGRAMMER;
    }
  }

  const std::wstring handshake = NeedsLongHandshake(engine.m_csModule)
                                     ? LongHandshakeCommand(v.protocolServer, v.portPath, programmer)
                                     : ShortHandshakeCommand(v.protocolServer, v.portPath, programmer);
  if (!run(handshake, TOOL_STEP_SAHARA)) {
    report.Failure(FirehosePlace::HandshakeFailed);
    return DL_ERR_SAHARA;
  }

  if (backupNv) {
    report.Status(FirehosePlace::NvReadStart);
    if (!run(SendGeneratedXmlCommand(v.binLoader, v.portPath, v.readStem, v.firmwareFolder), TOOL_STEP_NV_READ)) {
      report.Failure(FirehosePlace::NvReadFailed);
      return DL_ERR_NV_READ;
    }
    report.Status(FirehosePlace::NvReadDone);
  }

  if (g_eraseAll == 1 && (g_nEraseMode == 1 || g_nEraseMode == 2)) {
    report.Status(g_nEraseMode == 1 ? FirehosePlace::EraseStartMode1 : FirehosePlace::EraseStartMode2);
    const std::wstring erase = v.eraseFileFound
                                   ? SendXmlCommand(v.binLoader, v.portPath, v.eraseXml, v.firmwareFolder)
                                   : SendXmlWorkingFolderCommand(v.binLoader, v.portPath, v.eraseXml);
    if (!run(erase, TOOL_STEP_ERASE)) {
      report.Failure(FirehosePlace::EraseFailed);
      return DL_ERR_ERASE;
    }
    report.Status(FirehosePlace::EraseDone);
  } else {
    report.Status(FirehosePlace::NoEraseStart);
    report.Status(FirehosePlace::NoEraseDone);
  }

  report.Status(FirehosePlace::RawprogramStart, v.rawprogramName);
  if (!run(SendXmlCommand(v.binLoader, v.portPath, v.rawprogramName, v.firmwareFolder), TOOL_STEP_RAWPROGRAM)) {
    report.Failure(FirehosePlace::RawprogramFailed);
    return DL_ERR_RAWPROGRAM;
  }
  report.Status(FirehosePlace::RawprogramDone, v.rawprogramName);

  report.Status(FirehosePlace::PatchStart, v.patchName);
  if (!run(SendXmlCommand(v.binLoader, v.portPath, v.patchName, v.firmwareFolder), TOOL_STEP_PATCH)) {
    report.Failure(FirehosePlace::PatchFailed);
    return DL_ERR_PATCH;
  }
  report.Status(FirehosePlace::PatchDone, v.patchName);

  // NVMETHOD holding the single character 2 leaves the write-back out, as it always did.
  const bool writeBack = !NeedsLongHandshake(engine.m_csModule) && backupNv && g_eraseAll == 1 &&
                         engine.m_csNvMethod != std::wstring(1, L'\x02');
  if (writeBack) {
    report.Status(FirehosePlace::NvWriteStart);
    if (!run(SendGeneratedXmlCommand(v.binLoader, v.portPath, v.writeStem, v.firmwareFolder), TOOL_STEP_NV_WRITE)) {
      report.Failure(FirehosePlace::NvWriteFailed);
      return DL_ERR_NV_WRITE;
    }
    report.Status(FirehosePlace::NvWriteDone);
  }
  report.Progress(engine.m_nProgress + 1);

  report.Status(FirehosePlace::SetActiveStart);
  if (!run(SetActivePartitionCommand(v.binLoader, v.portPath), TOOL_STEP_SET_ACTIVE)) {
    report.Failure(FirehosePlace::SetActiveFailed);
    return DL_ERR_SET_ACTIVE;
  }
  report.Status(FirehosePlace::SetActiveDone);
  report.Progress(engine.m_nProgress + 1);

  report.Status(FirehosePlace::ResetStart);
  if (!run(ResetCommand(v.binLoader, v.portPath), TOOL_STEP_RESET)) {
    report.Failure(FirehosePlace::ResetFailed);
    return DL_ERR_RESET;
  }
  report.Progress(PROGRESS_AFTER_RESET);
  return DL_OK;
}

}  // namespace

int CUpdateEngine::WholePackageDownloadGui(HWND hwnd, std::wstring programmerPath, int comNumber) {
  return RunFirehoseSequence(*this, hwnd, programmerPath, comNumber, FirehoseReporter(hwnd, false));
}

int CUpdateEngine::WholePackageDownloadCmdLine(HWND hwnd, std::wstring programmerPath, int comNumber) {
  return RunFirehoseSequence(*this, hwnd, programmerPath, comNumber, FirehoseReporter(hwnd, true));
}
