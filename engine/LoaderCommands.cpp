#include "engine/LoaderCommands.h"

#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/devices/Devices.h"

namespace {
const std::wstring kFirehoseTail = L" --noprompt --showpercentagecomplete --zlpawarehost=1 --memoryname=nand";
}

std::wstring QualcommLoaderPath(const char* fileName) {
  std::string path = qm::ExecutableDir() + fileName;
  if (path.size() > LOADER_PATH_MAX_CHARS) path.resize(LOADER_PATH_MAX_CHARS);
  return qm::Utf8ToWide(path);
}

std::wstring MtkToolPath() {
  std::string dir = qm::ExecutableDir();
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  return qm::Utf8ToWide(dir + MTK_FLASH_TOOL);
}

std::wstring LoaderPortPath(int comNumber) { return qm::Utf8ToWide(qm::ComDevicePath(comNumber)); }

std::wstring ShortHandshakeCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& programmer) {
  return loader + L" -p " + port + L" -s \"13:" + programmer + L"\"";
}

std::wstring LongHandshakeCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& programmer) {
  return loader + L" -v 1 -p " + port + L" -s \"13:" + programmer + L"\" -c 1 -x";
}

std::wstring SaharaResetCommand(const std::wstring& loader, const std::wstring& port) {
  return loader + L" -p " + port + L" -k";
}

std::wstring SendGeneratedXmlCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& xmlStem,
                                     const std::wstring& folder) {
  return loader + L" --port=" + port + L" --sendxml=" + xmlStem + L".xml --search_path=\"" + folder + L"\"" +
         kFirehoseTail;
}

std::wstring SendXmlCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& xmlFile,
                            const std::wstring& folder) {
  return loader + L" --port=" + port + L" --sendxml=" + xmlFile + L" --search_path=\"" + folder + L"\"" +
         kFirehoseTail;
}

std::wstring SendXmlWorkingFolderCommand(const std::wstring& loader, const std::wstring& port,
                                         const std::wstring& xmlFile) {
  return loader + L" --port=" + port + L" --sendxml=" + xmlFile + L" --search_path=./" + kFirehoseTail;
}

std::wstring SetActivePartitionCommand(const std::wstring& loader, const std::wstring& port) {
  return loader + L" --port=" + port + L" --setactivepartition=0 --noprompt --zlpawarehost=1 --memoryname=nand";
}

std::wstring ResetCommand(const std::wstring& loader, const std::wstring& port) {
  return loader + L" --port=" + port + L" --reset --noprompt --zlpawarehost=1 --memoryname=nand";
}

std::wstring ShortResetCommand(const std::wstring& loader, const std::wstring& port) {
  return loader + L" --port=" + port + L" --reset --noprompt";
}

std::wstring MtkDownloadCommand(const std::wstring& tool, const std::wstring& flashXml, int eraseAll) {
  return tool + (eraseAll == 1 ? L" -b -c format-download -t auto -f " : L" -b -c download -t auto -f ") + flashXml;
}

bool NeedsLongHandshake(const std::wstring& module) {
  return module.find(L"310") != std::wstring::npos || module.find(L"420") != std::wstring::npos;
}
