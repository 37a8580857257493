/*
 * Checks what the host must offer a run before the module is touched, and returns the first
 * problem as readable text, or "" when there is none. HostFault checks the two loaders in order,
 * then the working folder and the NV dump folder, and only those the needs ask for.
 * FotaPackageFault checks a diff package's size against what a transfer can announce. Each check
 * returns at its first fault, so a caller gets one message at a time.
 */
#include "engine/HostChecks.h"

#include "engine/LoaderCommands.h"
#include "platform/core/FileProbe.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

namespace qm {
namespace {

constexpr const char* NV_DUMP_FOLDER = "ZVAK";

// A loader that the sequence could not start.
std::string LoaderFault(const char* fileName) {
  const std::string full = QualcommLoaderFullPath(fileName);
  // The length test comes before the probe, so an over-long path is reported even when the loader
  // exists.
  if (full.size() > LOADER_PATH_MAX_CHARS) {
    return "Loader path " + full + " is longer than " + std::to_string(LOADER_PATH_MAX_CHARS) +
           " characters, so the loader would not be found: install the tool in a folder with a shorter path";
  }
  const std::string path = WideToUtf8(QualcommLoaderPath(fileName));
  const ProgramProbe probe = ProbeProgram(path);
  switch (probe.state) {
    case ProgramState::Runnable: return "";
    case ProgramState::Missing: return "Loader " + path + " does not exist";
    case ProgramState::Folder: return "Loader " + path + " is a folder, not a program";
    case ProgramState::NotRegular: return "Loader " + path + " is not a regular file";
    case ProgramState::NotExecutable: return "Loader " + path + " is not executable (permission denied)";
    case ProgramState::BadInterpreter:
    case ProgramState::UnknownFormat: return "Loader " + path + " cannot start: " + probe.fault;
  }
  return "";
}

// The working folder takes the generated lists and the backups (the log too, but a run
// goes on without it).
std::string WorkingFolderFault(bool dumpsNv) {
  std::string here = WorkingDir();
  // An empty working-folder text becomes "./" so the message still names a folder; the writability
  // test itself always uses ".".
  if (here.empty()) here = "./";
  if (!FolderWritable(".")) {
    return "The working folder " + here + " cannot be written: run the tool from a folder where its log, lists "
           "and backups may stay";
  }
  if (!dumpsNv) return "";
  switch (ProbePath(NV_DUMP_FOLDER)) {
    // A missing ZVAK is no fault here.
    case PathState::Missing: return "";
    case PathState::Folder:
      if (FolderWritable(NV_DUMP_FOLDER)) return "";
      return "The NV backup folder " + here + NV_DUMP_FOLDER + " cannot be written";
    // Every state other than missing or folder gets this message.
    default:
      return here + NV_DUMP_FOLDER + " is a file, not a folder: the NV backup writes its dumps into the folder " +
             NV_DUMP_FOLDER + "/ of the working folder";
  }
}

}  // namespace

std::string HostFault(const HostNeeds& needs) {
  if (needs.loaders) {
    // ProtocolServer is checked before BinLoader; the first fault found is returned.
    for (const char* loader : {PROTOCOL_SERVER_EXE, BIN_LOADER_EXE}) {
      if (std::string fault = LoaderFault(loader); !fault.empty()) return fault;
    }
  }
  // A run that needs only the loaders skips the folder checks.
  if (!needs.workingFolder && !needs.nvDumpFolder) return "";
  return WorkingFolderFault(needs.nvDumpFolder);
}

std::string FotaPackageFault(const std::string& file) {
  if (ProbePath(file) != PathState::Readable) return "";  // the file check names it
  // A size that cannot be read counts as 0 and is reported as empty. For example, 2147483647 bytes
  // pass, but 2147483648 are refused.
  const std::uint64_t size = FileSize(file).value_or(0);
  if (size == 0) return "Diff package " + file + " is empty (0 bytes): there is nothing to send";
  if (size > FOTA_PACKAGE_MAX_BYTES) {
    return "Diff package " + file + " holds " + std::to_string(size) + " bytes, more than the " +
           std::to_string(FOTA_PACKAGE_MAX_BYTES) + " a FOTA transfer can send";
  }
  return "";
}

}  // namespace qm
