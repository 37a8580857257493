// The Firehose download sequence: Sahara handshake, NV partition read, erase,
// rawprogram, patch, NV partition write, set active partition, reset.
#include "device/AnsiText.h"
#include "device/SharedTypes.h"
#include "engine/FirehoseSteps.h"
#include "engine/FirehoseTexts.h"
#include "engine/LoaderCommands.h"
#include "engine/ModuleTextNames.h"
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <cwctype>
#include <vector>

namespace {

// A reference to qm::FileExists, bound once and used for every existence check in this file.
bool (&Exists)(const std::wstring&) = qm::FileExists;

// Lowers the last `count` characters, and a shorter path is lowered whole. Example: "/fw/prog.MBN"
// with 4 gives ".mbn".
std::wstring LowerTail(const std::wstring& path, std::size_t count) {
  std::wstring tail = path.size() <= count ? path : path.substr(path.size() - count);
  for (auto& c : tail) c = static_cast<wchar_t>(std::towlower(c));
  return tail;
}

// What one sequence works with, made at its start.
struct SequenceValues {
  // Only '/' separates folders here. firmwareFolder has no trailing slash, while searchFolder
  // keeps it.
  std::wstring portPath, extension, readStem, writeStem, firmwareFolder, eraseXml, searchFolder;
  std::wstring rawprogramName, patchName, protocolServer, binLoader;
  // Cleared when FHLoaderErase.xml is missing from the firmware folder. The erase then takes its
  // working-folder command form.
  bool eraseFileFound = true;
  // True when any NV reserve entry is non-empty. Without it no NV backup is made, even if one is
  // chosen.
  bool nvPartitions = false;
};

// Derives every path and name from the programmer's path. Example: "/fw/a/prog.mbn" gives
// firmwareFolder "/fw/a", searchFolder "/fw/a/" and eraseXml "/fw/a/FHLoaderErase.xml".
SequenceValues MakeValues(const CUpdateEngine& engine, const Reporter& report, const std::wstring& programmer,
                          int comNumber) {
  SequenceValues v;
  v.portPath = LoaderPortPath(comNumber);
  v.extension = LowerTail(programmer, 4);
  v.readStem = NvReadStem(engine);
  // An empty NV write setting falls back to the default write stem.
  v.writeStem = engine.m_csNvWriteFile.empty() ? AnsiToWide(NV_WRITE_XML_STEM) : engine.m_csNvWriteFile;
  // A path without '/' leaves both folders empty.
  std::size_t slash = programmer.find_last_of(L'/');
  v.firmwareFolder = slash == std::wstring::npos ? L"" : programmer.substr(0, slash);
  v.searchFolder = slash == std::wstring::npos ? L"" : programmer.substr(0, slash + 1);
  v.eraseXml = v.firmwareFolder + L"/FHLoaderErase.xml";
  if (!Exists(v.eraseXml)) {
    v.eraseXml = L"FHLoaderErase.xml";
    v.eraseFileFound = false;
  }
  // The rawprogram and patch lists are found in the search folder by their name prefixes, and the
  // search reports through `report`.
  FindListForRun(report, v.searchFolder, &v.rawprogramName, L"rawprogram_nand_");
  FindListForRun(report, v.searchFolder, &v.patchName, L"patch_");
  v.protocolServer = QualcommLoaderPath(PROTOCOL_SERVER_EXE);
  v.binLoader = QualcommLoaderPath(BIN_LOADER_EXE);
  // Any single non-empty reserve entry is enough, and an empty reserve list leaves this false.
  for (const std::wstring& reserve : engine.m_csNvReserve) v.nvPartitions = v.nvPartitions || !reserve.empty();
  return v;
}

// The steps of one sequence, in order.
std::vector<FirehoseStep> MakeSteps(const CUpdateEngine& engine, const SequenceValues& v,
                                    const std::wstring& programmer, const DownloadChoices& choices, bool backupNv,
                                    int eraseMode) {
  // Whether a module needs the long handshake also decides, further down, whether the NV
  // write-back runs and whether kept dumps are told instead.
  const LoaderCommand handshake = NeedsLongHandshake(engine.m_csModule)
                                     ? LongHandshakeCommand(v.protocolServer, v.portPath, programmer)
                                     : ShortHandshakeCommand(v.protocolServer, v.portPath, programmer);
  // When the erase XML was not found beside the programmer, the bare file name is sent in the
  // working-folder form.
  const LoaderCommand erase = v.eraseFileFound ? SendXmlCommand(v.binLoader, v.portPath, v.eraseXml, v.firmwareFolder)
                                              : SendXmlWorkingFolderCommand(v.binLoader, v.portPath, v.eraseXml);
  // NVMETHOD holding the single character 2 leaves the write-back out, as it always did.
  const bool writeBack = !NeedsLongHandshake(engine.m_csModule) && backupNv && choices.eraseAll &&
                         engine.m_csNvMethod != std::wstring(1, L'\x02');
  using namespace fh_text;
  // Steps are listed in run order. The erase slot is always present: without eraseAll it carries
  // no command and only says the no-erase texts. tellDumpsKept holds exactly where the long
  // handshake has left the write-back out.
  return {
      {.command = handshake, .tool = TOOL_STEP_SAHARA, .failed = &HandshakeFailed, .error = DL_ERR_SAHARA},
      {.included = backupNv,
       .command = SendGeneratedXmlCommand(v.binLoader, v.portPath, v.readStem, v.firmwareFolder),
       .tool = TOOL_STEP_NV_READ,
       .starts = &NvReadStarts,
       .done = &NvReadDone,
       .failed = &NvReadFailed,
       .error = DL_ERR_NV_READ},
      choices.eraseAll ? FirehoseStep{.command = erase,
                                      .tool = TOOL_STEP_ERASE,
                                      .starts = eraseMode == ERASE_MODE_ALL ? &EraseAllStarts : &ErasePartlyStarts,
                                      .done = &EraseDone,
                                      .failed = &EraseFailed,
                                      .error = DL_ERR_ERASE,
                                      .erasesNv = true}
                       : FirehoseStep{.starts = &NoEraseStarts, .done = &NoEraseDone},
      {.command = SendXmlCommand(v.binLoader, v.portPath, v.rawprogramName, v.firmwareFolder),
       .tool = TOOL_STEP_RAWPROGRAM,
       .starts = &RawprogramStarts,
       .done = &RawprogramDone,
       .failed = &RawprogramFailed,
       .error = DL_ERR_RAWPROGRAM,
       .name = v.rawprogramName},
      {.command = SendXmlCommand(v.binLoader, v.portPath, v.patchName, v.firmwareFolder),
       .tool = TOOL_STEP_PATCH,
       .starts = &PatchStarts,
       .done = &PatchDone,
       .failed = &PatchFailed,
       .error = DL_ERR_PATCH,
       .name = v.patchName},
      {.included = writeBack,
       .command = SendGeneratedXmlCommand(v.binLoader, v.portPath, v.writeStem, v.firmwareFolder),
       .tool = TOOL_STEP_NV_WRITE,
       .starts = &NvWriteStarts,
       .done = &NvWriteDone,
       .failed = &NvWriteFailed,
       .error = DL_ERR_NV_WRITE,
       .tellDumpsKept = backupNv && choices.eraseAll && NeedsLongHandshake(engine.m_csModule),
       .progress = FirehoseStep::Tick,
       .restoresNv = true},
      {.command = SetActivePartitionCommand(v.binLoader, v.portPath),
       .tool = TOOL_STEP_SET_ACTIVE,
       .starts = &SetActiveStarts,
       .done = &SetActiveDone,
       .failed = &SetActiveFailed,
       .error = DL_ERR_SET_ACTIVE,
       .progress = FirehoseStep::Tick},
      {.command = ResetCommand(v.binLoader, v.portPath),
       .tool = TOOL_STEP_RESET,
       .starts = &ResetStarts,
       .failed = &ResetFailed,
       .error = DL_ERR_RESET,
       .progress = FirehoseStep::Final},
  };
}

// One sequence for both front ends; the reporter holds their differences.
int RunFirehoseSequence(CUpdateEngine& engine, const Reporter& report, const std::wstring& programmer, int comNumber,
                        const DownloadChoices& choices) {
  // Progress starts from zero for each sequence.
  engine.m_nProgress = 0;
  const SequenceValues v = MakeValues(engine, report, programmer, comNumber);
  // Missing tools and a missing erase XML are only reported. Of these first checks, only a wrong
  // programmer extension stops the run.
  if (!v.eraseFileFound) report.Say(fh_text::EraseXmlMissing);
  if (!Exists(v.protocolServer)) report.Say(fh_text::ProtocolServerMissing);
  if (!Exists(v.binLoader)) report.Say(fh_text::BinLoaderMissing);

  // Example: "prog.MBN" passes because the tail was lowered, while "prog.bin" returns
  // DL_ERR_PROGRAMMER before any NV work.
  if (v.extension != L".mbn" && v.extension != L".elf") {
    report.Say(fh_text::WrongExtension);
    return DL_ERR_PROGRAMMER;
  }
  // A backup needs both the user's choice and a non-empty NV reserve entry.
  const bool backupNv = choices.backupNv && v.nvPartitions;
  // Stays ERASE_MODE_ALL unless GenerateReadWriteXML changes it, and it chooses the erase's
  // starting text.
  int eraseMode = ERASE_MODE_ALL;
  if (backupNv) {
    std::wstring rawprogramPath = v.firmwareFolder + L"/" + v.rawprogramName;
    std::wstring sn = SerialNumberForDumpNames(report, engine.m_csSN);
    // A result of -1 stops the run. The rawprogram path and serial number it was given are
    // reported first.
    if (engine.GenerateReadWriteXML(rawprogramPath, v.firmwareFolder, sn, &eraseMode) == -1) {
      report.Say(fh_text::XmlGenerationInputs, WideToAnsi(rawprogramPath), WideToAnsi(sn));
      report.Say(fh_text::XmlGenerationFailed);
      return DL_ERR_PROGRAMMER;
    }
    // Earlier dumps are kept under new names before the new read takes their names. A failure here
    // is reported and returned as an NV read failure.
    if (!engine.KeepEarlierNvDumps(report)) {
      report.Say(fh_text::NvReadFailed);
      return DL_ERR_NV_READ;
    }
  }

  return RunFirehoseSteps(engine, report, MakeSteps(engine, v, programmer, choices, backupNv, eraseMode));
}

}  // namespace

// The member entry point; the programmer path is taken by value and handed on unchanged.
int CUpdateEngine::WholePackageDownload(const Reporter& report, std::wstring programmerPath, int comNumber,
                                        const DownloadChoices& choices) {
  return RunFirehoseSequence(*this, report, programmerPath, comNumber, choices);
}
