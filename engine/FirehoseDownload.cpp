// The Firehose download sequence: Sahara handshake, NV partition read, erase,
// rawprogram, patch, NV partition write, set active partition, reset.
#include "device/AnsiText.h"
#include "device/SharedTypes.h"
#include "engine/FirehoseTexts.h"
#include "engine/LoaderCommands.h"
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <cwctype>
#include <string_view>
#include <vector>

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

// One step of the sequence: a loader run between its texts. The window's texts of the
// rawprogram and patch steps start with the list's name.
struct Step {
  bool included;         // false: left out, without a word
  std::wstring command;  // empty: only the texts (the erase step when nothing is erased)
  int tool;
  const TextRow<std::string_view>* starts;  // null: none
  const TextRow<std::string_view>* done;
  const TextRow<>* failed;
  int error;
  std::wstring name{};
  enum Progress { None, Tick, Final } progress = None;  // after the step, whether or not it was included
};

// The steps of one sequence, in order.
std::vector<Step> MakeSteps(const CUpdateEngine& engine, const SequenceValues& v, const std::wstring& programmer,
                            const DownloadChoices& choices, bool backupNv, int eraseMode) {
  const std::wstring handshake = NeedsLongHandshake(engine.m_csModule)
                                     ? LongHandshakeCommand(v.protocolServer, v.portPath, programmer)
                                     : ShortHandshakeCommand(v.protocolServer, v.portPath, programmer);
  const std::wstring erase = v.eraseFileFound ? SendXmlCommand(v.binLoader, v.portPath, v.eraseXml, v.firmwareFolder)
                                              : SendXmlWorkingFolderCommand(v.binLoader, v.portPath, v.eraseXml);
  // NVMETHOD holding the single character 2 leaves the write-back out, as it always did.
  const bool writeBack = !NeedsLongHandshake(engine.m_csModule) && backupNv && choices.eraseAll &&
                         engine.m_csNvMethod != std::wstring(1, L'\x02');
  using namespace fh_text;
  return {
      {true, handshake, TOOL_STEP_SAHARA, nullptr, nullptr, &HandshakeFailed, DL_ERR_SAHARA},
      {backupNv, SendGeneratedXmlCommand(v.binLoader, v.portPath, v.readStem, v.firmwareFolder), TOOL_STEP_NV_READ,
       &NvReadStarts, &NvReadDone, &NvReadFailed, DL_ERR_NV_READ},
      choices.eraseAll ? Step{true, erase, TOOL_STEP_ERASE, eraseMode == ERASE_MODE_ALL ? &EraseAllStarts : &ErasePartlyStarts,
                              &EraseDone, &EraseFailed, DL_ERR_ERASE}
                       : Step{true, L"", 0, &NoEraseStarts, &NoEraseDone, nullptr, DL_OK},
      {true, SendXmlCommand(v.binLoader, v.portPath, v.rawprogramName, v.firmwareFolder), TOOL_STEP_RAWPROGRAM,
       &RawprogramStarts, &RawprogramDone, &RawprogramFailed, DL_ERR_RAWPROGRAM, v.rawprogramName},
      {true, SendXmlCommand(v.binLoader, v.portPath, v.patchName, v.firmwareFolder), TOOL_STEP_PATCH, &PatchStarts,
       &PatchDone, &PatchFailed, DL_ERR_PATCH, v.patchName},
      {writeBack, SendGeneratedXmlCommand(v.binLoader, v.portPath, v.writeStem, v.firmwareFolder), TOOL_STEP_NV_WRITE,
       &NvWriteStarts, &NvWriteDone, &NvWriteFailed, DL_ERR_NV_WRITE, L"", Step::Tick},
      {true, SetActivePartitionCommand(v.binLoader, v.portPath), TOOL_STEP_SET_ACTIVE, &SetActiveStarts,
       &SetActiveDone, &SetActiveFailed, DL_ERR_SET_ACTIVE, L"", Step::Tick},
      {true, ResetCommand(v.binLoader, v.portPath), TOOL_STEP_RESET, &ResetStarts, nullptr, &ResetFailed,
       DL_ERR_RESET, L"", Step::Final},
  };
}

// Runs the step's loader. The NV read is the backup the erase relies on: its loader
// must end and its dumps must be complete.
bool RunStep(CUpdateEngine& engine, const Reporter& report, const Step& step, const SequenceValues& v) {
  if (step.tool == TOOL_STEP_NV_READ) return engine.RunNvBackupLoader(report, step.command, v.readStem);
  return engine.RunToolAndWatch(report, step.command, step.tool);
}

// These modules' sequences leave the write-back out: the user is told where the dumps stay.
void TellDumpsNotWrittenBack(const CUpdateEngine& engine, const Reporter& report) {
  if (engine.m_nvDumps.empty()) return;
  std::string names;
  for (const std::wstring& dump : engine.m_nvDumps) {
    names += (names.empty() ? "" : ", ") + qm::BaseName(WideToAnsi(dump));
  }
  report.Say(fh_text::NvNotWrittenBack, qm::WorkingDir() + qm::DirName(WideToAnsi(engine.m_nvDumps.front())), names);
}

// One sequence for both front ends; the reporter holds their differences.
int RunFirehoseSequence(CUpdateEngine& engine, const Reporter& report, const std::wstring& programmer, int comNumber,
                        const DownloadChoices& choices) {
  engine.m_nProgress = 0;
  const SequenceValues v = MakeValues(engine, programmer, comNumber);
  if (!v.eraseFileFound) report.Say(fh_text::EraseXmlMissing);
  if (!Exists(v.protocolServer)) report.Say(fh_text::ProtocolServerMissing);
  if (!Exists(v.binLoader)) report.Say(fh_text::BinLoaderMissing);

  if (v.extension != L".mbn" && v.extension != L".elf") {
    report.Say(fh_text::WrongExtension);
    return DL_ERR_PROGRAMMER;
  }
  const bool backupNv = choices.backupNv && v.nvPartitions;
  int eraseMode = ERASE_MODE_ALL;
  if (backupNv) {
    std::wstring rawprogramPath = v.firmwareFolder + L"/" + v.rawprogramName;
    std::wstring sn = AnsiToWide(engine.m_csSN);
    if (engine.GenerateReadWriteXML(rawprogramPath, v.firmwareFolder, sn, &eraseMode) == -1) {
      report.Say(fh_text::XmlGenerationInputs, WideToAnsi(rawprogramPath), WideToAnsi(sn));
      report.Say(fh_text::XmlGenerationFailed);
      return DL_ERR_PROGRAMMER;
    }
    if (!engine.KeepEarlierNvDumps(report)) {
      report.Say(fh_text::NvReadFailed);
      return DL_ERR_NV_READ;
    }
  }

  for (const Step& step : MakeSteps(engine, v, programmer, choices, backupNv, eraseMode)) {
    const std::string name = WideToAnsi(step.name);
    if (step.included) {
      if (step.starts) report.Say(*step.starts, name);
      if (!step.command.empty() && !RunStep(engine, report, step, v)) {
        report.Say(*step.failed);
        return step.error;
      }
      if (step.done) report.Say(*step.done, name);
    }
    if (step.tool == TOOL_STEP_NV_WRITE && backupNv && choices.eraseAll && NeedsLongHandshake(engine.m_csModule)) {
      TellDumpsNotWrittenBack(engine, report);
    }
    if (step.progress == Step::Tick) report.Progress(engine.m_nProgress + 1);
    if (step.progress == Step::Final) report.Progress(PROGRESS_AFTER_RESET);
  }
  return DL_OK;
}

}  // namespace

int CUpdateEngine::WholePackageDownload(const Reporter& report, std::wstring programmerPath, int comNumber,
                                        const DownloadChoices& choices) {
  return RunFirehoseSequence(*this, report, programmerPath, comNumber, choices);
}
