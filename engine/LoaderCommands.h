// Where the external flashing programs lie and the command lines they are given.
#pragma once
#include <string>
#include <vector>

constexpr const char* PROTOCOL_SERVER_EXE = "ProtocolServer.exe";
constexpr const char* BIN_LOADER_EXE = "BinLoader.exe";
constexpr const char* MTK_FLASH_TOOL = "/MTK_Flash_Tool/ThinModemFlashTool.exe";
constexpr std::size_t LOADER_PATH_MAX_CHARS = 279;

// One loader run: the program and its arguments as the program receives them, each
// whole whatever blanks or quotes a path holds, and the command line as the log and the
// console show it. The two are made together and the text is never cut into arguments.
struct LoaderCommand {
  std::vector<std::wstring> argv;  // argv[0] is the program's path
  std::wstring text;
  bool empty() const { return argv.empty(); }
};

// The executable's folder (ending in '/') followed by the loader's file name, cut to
// LOADER_PATH_MAX_CHARS as the sequence uses it.
std::wstring QualcommLoaderPath(const char* fileName);
// The same path uncut.
std::string QualcommLoaderFullPath(const char* fileName);
// The executable's folder without its trailing '/', followed by MTK_FLASH_TOOL.
std::wstring MtkToolPath();
// What the Qualcomm loaders are given as port: the device node of the COM port.
std::wstring LoaderPortPath(int comNumber);

// The forms, each filled in the order of its arguments.
LoaderCommand ShortHandshakeCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& programmer);
LoaderCommand LongHandshakeCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& programmer);
LoaderCommand SaharaResetCommand(const std::wstring& loader, const std::wstring& port);
// send-XML of a generated XML: the stem is given, ".xml" appended.
LoaderCommand SendGeneratedXmlCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& xmlStem,
                                      const std::wstring& folder);
LoaderCommand SendXmlCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& xmlFile,
                             const std::wstring& folder);
LoaderCommand SendXmlWorkingFolderCommand(const std::wstring& loader, const std::wstring& port,
                                          const std::wstring& xmlFile);
LoaderCommand SetActivePartitionCommand(const std::wstring& loader, const std::wstring& port);
LoaderCommand ResetCommand(const std::wstring& loader, const std::wstring& port);
LoaderCommand ShortResetCommand(const std::wstring& loader, const std::wstring& port);
// MediaTek: "format-download" when eraseAll is 1, else "download".
LoaderCommand MtkDownloadCommand(const std::wstring& tool, const std::wstring& flashXml, int eraseAll);

// True when MODULE asks for the long handshake (it holds "310" or "420").
bool NeedsLongHandshake(const std::wstring& module);
