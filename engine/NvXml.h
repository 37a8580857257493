// Firehose NV XML files: the partition list of the firmware package is read with
// TinyXML, and the loader's read, write and restore lists are written with it.
#pragma once
#include <string>
#include <vector>

struct FlashPartition;
class Reporter;

constexpr const char* NV_READ_XML_STEM = "Zorvane_NVBak_Read";
constexpr const char* NV_WRITE_XML_STEM = "Zorvane_NVBak_Write";
constexpr const char* NV_RESTORE_XML_STEM = "Zorvane_NVBak_Restore";
constexpr const char* NV_DUMP_FOLDER = "./ZVAK";

// The restore list for one chosen dump. 1 saved, -1 otherwise (with a message box).
int GenerateRestoreXML(const std::wstring& rawprogramPath, const std::wstring& firmwareFolder,
                       const std::wstring& dumpPath, const std::wstring& serialNumber);

// The dump chosen for a restore checked against the row the restore takes for it (by
// the label rule), before anything is switched: a missing, empty or short dump is
// refused with a box naming the file and both sizes. Where no row matches, the log says
// the size went unchecked. 1 fit, -1 after a box.
int CheckRestoreDump(const Reporter& report, const std::wstring& rawprogramPath, const std::wstring& dumpPath);

// True when the element name is exactly "erase".
bool IsEraseElement(const std::wstring& elementName);

// Label of a dump name: the text strictly between its first and last '_' ("" when none).
std::wstring DumpLabel(const std::wstring& dumpPath);

// The rows of a generated list (the read list of `stem`, as the loader is given it),
// without a message box. False when it cannot be read.
bool LoadGeneratedList(const std::wstring& stem, std::vector<FlashPartition>* rows);
// The same for any list file.
bool LoadListRows(const std::string& path, std::vector<FlashPartition>* rows);
