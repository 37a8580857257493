#include "engine/InputFiles.h"

#include "device/SharedTypes.h"
#include "engine/BackupTexts.h"
#include "engine/HostChecks.h"
#include "engine/NvDumpCheck.h"
#include "engine/NvXml.h"
#include "engine/PackageNvRows.h"
#include "engine/UpdateEngine.h"
#include "platform/core/FileProbe.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "settings/ConfigUpdater.h"

namespace qm {
namespace {

const std::string kReplacementChar = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

std::string Utf8(const std::wstring& text) { return WideToUtf8(text); }

// "" for a regular file this process may read; otherwise what is wrong, after the name.
std::string StateFault(const std::string& what, const std::string& path) {
  switch (ProbePath(path)) {
    case PathState::Readable: return "";
    case PathState::Missing: return what + " " + path + " does not exist";
    case PathState::Folder: return what + " " + path + " is a folder, not a file";
    case PathState::NotRegular: return what + " " + path + " is not a regular file";
    case PathState::Unreadable: return what + " " + path + " cannot be read (permission denied)";
  }
  return "";
}

std::string LowerExtension(const std::string& path) {
  return ToLowerAscii(path.size() <= 4 ? path : path.substr(path.size() - 4));
}

bool IsQualcommWholePackage(InputRoad road) {
  return road == InputRoad::QualcommAt || road == InputRoad::QualcommDiag || road == InputRoad::QualcommQdloader;
}

// The programmer that the Firehose sequences hand to the Sahara handshake: a file this
// process may read, named as a programmer is.
std::string ProgrammerFault(const std::string& programmer) {
  if (std::string fault = StateFault("Firehose programmer", programmer); !fault.empty()) return fault;
  const std::string extension = LowerExtension(programmer);
  if (extension != ".mbn" && extension != ".elf") {
    return "Firehose programmer " + programmer + " is not a *.mbn or *.elf file";
  }
  return "";
}

struct ListKind {
  const wchar_t* stem;
  const char* what;
};
constexpr ListKind kPartitionList = {L"rawprogram_nand_", "partition list"};
constexpr ListKind kPatchList = {L"patch_", "patch list"};

// A list beside the programmer, as the sequences pick it: the first regular file named
// <stem>*.xml, else the first entry whose name holds both parts. It must load as the run
// and the loaders load it.
std::string ListFault(const std::string& programmer, const ListKind& list) {
  const std::string folder = DirName(programmer);
  std::wstring name;
  FindFileInDir(Utf8ToWide(folder), &name, list.stem, L".xml");
  if (name.empty()) return "FW package has no " + Utf8(list.stem) + "*.xml beside " + programmer;
  const std::string path = folder + Utf8(name);
  if (std::string fault = StateFault(std::string("FW package's ") + list.what, path); !fault.empty()) return fault;
  return ListLoadFault(path);
}

// The download sequence: the programmer, then the partition and patch lists beside it.
std::string FirehoseFault(const std::string& programmer) {
  if (std::string fault = ProgrammerFault(programmer); !fault.empty()) return fault;
  for (const ListKind& list : {kPartitionList, kPatchList}) {
    if (std::string fault = ListFault(programmer, list); !fault.empty()) return fault;
  }
  return "";
}

// The NV items the Diagnostics road reads from the package's list.
int NvItemCount(const std::string& folder) {
  CUpdateEngine engine;
  int count = 0;
  engine.LoadNvItemList(Utf8ToWide(folder + "NVbackup_modem.txt"), &count);
  return count;
}

// The download sequence backs up the NV partitions (lists and dumps in the working folder).
bool BacksUpNvPartitions(const RunInputs& in) { return in.backupNv && in.nvPartitions; }

// The Diagnostics road keeps the NV items of its list over DIAG, unless NVMETHOD=1 skips them.
bool KeepsNvItems(const RunInputs& in) { return in.road == InputRoad::QualcommDiag && in.nvMethod != 1; }

// The Diagnostics road writes its NV item backup into NVBAK/ of the working folder.
bool BacksUpNvItems(const RunInputs& in, const std::string& folder) {
  return KeepsNvItems(in) && NvItemCount(folder) > 0;
}

// A backup whose NV settings are set and find no row of the package's list keeps
// nothing: what that would cost follows the list and the settings. "" when some setting
// finds a row, none is set, or the list cannot be loaded (ListFault refuses that first).
std::string NoNvRowFault(const std::string& folder, const std::vector<std::wstring>& nvReserve,
                         const std::string& cost) {
  const PackageNvRows package = MatchPackageNvRows(folder, nvReserve);
  if (!package.loaded || !package.taken.empty() || package.unmatched.empty()) return "";
  return "No row of " + package.list + " is an NV partition named by NVRESERVE1 to NVRESERVE10 in ATSettings.ini (" +
         NamedSettings(package.unmatched, nvReserve) + "): " + cost;
}

// Erase all keeps the module's NV only through what is backed up first: the NV
// partitions named by NVRESERVE*, or on the Diagnostics road the NV items of its list.
std::string EraseAllFault(const RunInputs& in, const std::string& folder) {
  if (KeepsNvItems(in)) {
    if (NvItemCount(folder) == 0) {
      return "NVbackup_modem.txt in " + folder + " is missing or lists no NV item: erase all would lose the module's NV";
    }
  } else if (!in.nvPartitions) {
    return "No NV partition is configured (NVRESERVE1 to NVRESERVE10 in ATSettings.ini are empty): erase all would "
           "lose the module's NV";
  } else if (std::string fault = NoNvRowFault(folder, in.nvReserve, "erase all would lose the module's NV");
             !fault.empty()) {
    return fault;
  }
  // The sequence hands the programmer the package's erase list, or the working folder's
  // when the package has none; it must load as the other lists do.
  const std::string packaged = folder + "FHLoaderErase.xml";
  if (ProbePath(packaged) != PathState::Missing) {
    if (std::string fault = StateFault("Erase list", packaged); !fault.empty()) return fault;
    return ListLoadFault(packaged);
  }
  if (ProbePath("FHLoaderErase.xml") == PathState::Missing) {
    return "Erase all needs FHLoaderErase.xml in " + folder + " or in the working folder";
  }
  if (std::string fault = StateFault("Erase list in the working folder,", "FHLoaderErase.xml"); !fault.empty()) {
    return fault;
  }
  return ListLoadFault("FHLoaderErase.xml");
}

}  // namespace

RunInputs GatherRunInputs(int platform, bool fota, const std::wstring& portName, const std::wstring& file,
                          bool eraseAll, bool backupNv) {
  const CConfigUpdater* settings = CConfigUpdater::GetInstance();
  RunInputs in;
  in.file = file;
  in.eraseAll = eraseAll;
  in.backupNv = backupNv;
  in.nvMethod = LeadingNumber(settings->m_NVMETHOD);
  in.nvFastFlash = LeadingNumber(settings->m_NVFASTFLASH);
  for (int i = 1; i <= NV_RESERVE_SLOTS; ++i) {
    in.nvReserve.push_back(settings->NvReserve(i));
    in.nvPartitions = in.nvPartitions || !settings->NvReserve(i).empty();
  }
  if (fota) {
    in.road = InputRoad::Fota;
  } else if (platform == PLAT_MTK) {
    in.road = InputRoad::MediaTek;
  } else {
    switch (ClassifyPortName(portName)) {
      case PORT_KIND_AT: in.road = InputRoad::QualcommAt; break;
      case PORT_KIND_DIAG: in.road = InputRoad::QualcommDiag; break;
      case PORT_KIND_QDLOADER: in.road = InputRoad::QualcommQdloader; break;
      default: in.road = InputRoad::QualcommNoRoad; break;
    }
  }
  return in;
}

std::string PathTextFault(const std::string& pathBytes, bool pathIsArgumentBytes) {
  const bool undecoded = !pathIsArgumentBytes && pathBytes.find(kReplacementChar) != std::string::npos;
  if (IsUtf8(pathBytes) && !undecoded) return "";
  std::string named = EscapeNonUtf8(pathBytes);
  for (std::size_t at; undecoded && (at = named.find(kReplacementChar)) != std::string::npos;) {
    named.replace(at, 3, "\\uFFFD");
  }
  return "File path " + named + " holds bytes that are not UTF-8: rename the file or its folder";
}

std::string FirstInputFault(const RunInputs& in) {
  const std::string file = Utf8(in.file);
  if (std::string fault = PathTextFault(file, in.pathIsArgumentBytes); !fault.empty()) return fault;
  switch (in.road) {
    case InputRoad::QualcommNoRoad: return "";
    case InputRoad::MediaTek: return StateFault("Flash XML", file);
    case InputRoad::Fota:
      if (std::string fault = StateFault("Diff package", file); !fault.empty()) return fault;
      return FotaPackageFault(file);
    default: break;
  }
  if (!IsQualcommWholePackage(in.road)) return "";
  if (std::string fault = FirehoseFault(file); !fault.empty()) return fault;
  const std::string folder = DirName(file);
  // Only the AT road matches the module with the package, and only with NVFASTFLASH set.
  if (in.road == InputRoad::QualcommAt && in.nvFastFlash != 0) {
    if (std::string fault = StateFault("FW package's", folder + "modem_ver.txt"); !fault.empty()) return fault;
  }
  if (in.eraseAll) {
    if (std::string fault = EraseAllFault(in, folder); !fault.empty()) return fault;
  }
  const bool dumpsPartitions = BacksUpNvPartitions(in);
  if (dumpsPartitions) {
    const std::string fault = OversizedNvRowFault(folder, in.nvReserve, in.eraseAll, in.road);
    if (!fault.empty()) return fault;
  }
  return HostFault({.loaders = true,
                    .workingFolder = dumpsPartitions || BacksUpNvItems(in, folder),
                    .nvDumpFolder = dumpsPartitions});
}

std::vector<std::string> InputWarnings(const RunInputs& in) {
  std::vector<std::string> warnings;
  if (!IsQualcommWholePackage(in.road) || !in.eraseAll || !BacksUpNvPartitions(in)) return warnings;
  const PackageNvRows package = MatchPackageNvRows(DirName(Utf8(in.file)), in.nvReserve);
  // With no row taken the partitions' roads are refused (EraseAllFault).
  if (!package.loaded || (package.taken.empty() && !KeepsNvItems(in))) return warnings;
  for (int number : package.unmatched) {
    warnings.push_back(NamedSettings({number}, in.nvReserve) + " names no row of " + package.list +
                       ": that partition is not backed up, and erase all keeps no copy of it");
  }
  return warnings;
}

void SayInputWarnings(const Reporter& report, const RunInputs& in) {
  for (const std::string& warning : InputWarnings(in)) report.Say(backup_text::NotBackedUp, warning);
}

std::string FirstManualNvFault(ManualNvCommand command, const RunInputs& in) {
  const std::string programmer = Utf8(in.file);
  if (programmer.empty()) return "The firmware field is empty: choose the Firehose programmer (*.mbn or *.elf)";
  if (std::string fault = PathTextFault(programmer, in.pathIsArgumentBytes); !fault.empty()) return fault;
  if (std::string fault = ProgrammerFault(programmer); !fault.empty()) return fault;
  if (command == ManualNvCommand::SaharaReset) return HostFault({.loaders = true});
  if (std::string fault = ListFault(programmer, kPartitionList); !fault.empty()) return fault;
  const bool backup = command == ManualNvCommand::Backup;
  if (backup) {
    const std::string folder = DirName(programmer);
    if (std::string fault = OversizedNvRowFault(folder, in.nvReserve, /*eraseAll=*/false, in.road); !fault.empty()) {
      return fault;
    }
    if (std::string fault = NoNvRowFault(folder, in.nvReserve, "the NV backup has nothing to back up");
        !fault.empty()) {
      return fault;
    }
  }
  // The backup writes its lists and dumps, the restore its list.
  return HostFault({.loaders = true, .workingFolder = true, .nvDumpFolder = backup});
}

}  // namespace qm
