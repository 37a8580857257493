// Where the external flashing programs lie and the command lines they are given.
#pragma once
#include <string>

constexpr const char* PROTOCOL_SERVER_EXE = "ProtocolServer.exe";
constexpr const char* BIN_LOADER_EXE = "BinLoader.exe";
constexpr const char* MTK_FLASH_TOOL = "/MTK_Flash_Tool/ThinModemFlashTool.exe";
constexpr std::size_t LOADER_PATH_MAX_CHARS = 279;

// The executable's folder (ending in '/') followed by the loader's file name.
std::wstring QualcommLoaderPath(const char* fileName);
// The executable's folder without its trailing '/', followed by MTK_FLASH_TOOL.
std::wstring MtkToolPath();
// What the Qualcomm loaders are given as port: the device node of the COM port.
std::wstring LoaderPortPath(int comNumber);

// The forms, each filled in the order of its arguments.
std::wstring ShortHandshakeCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& programmer);
std::wstring LongHandshakeCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& programmer);
std::wstring SaharaResetCommand(const std::wstring& loader, const std::wstring& port);
// send-XML of a generated XML: the stem is given, ".xml" appended.
std::wstring SendGeneratedXmlCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& xmlStem,
                                     const std::wstring& folder);
std::wstring SendXmlCommand(const std::wstring& loader, const std::wstring& port, const std::wstring& xmlFile,
                            const std::wstring& folder);
std::wstring SendXmlWorkingFolderCommand(const std::wstring& loader, const std::wstring& port,
                                         const std::wstring& xmlFile);
std::wstring SetActivePartitionCommand(const std::wstring& loader, const std::wstring& port);
std::wstring ResetCommand(const std::wstring& loader, const std::wstring& port);
std::wstring ShortResetCommand(const std::wstring& loader, const std::wstring& port);
// MediaTek: "format-download" when eraseAll is 1, else "download".
std::wstring MtkDownloadCommand(const std::wstring& tool, const std::wstring& flashXml, int eraseAll);

// True when MODULE asks for the long handshake (it holds "310" or "420").
bool NeedsLongHandshake(const std::wstring& module);
