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

// The row of `rows` each NV setting takes (-1 for none), for the backup and the restore
// alike: a row whose label is a setting's text goes to that setting's slot (the last such
// row); the slots whose text has no such row then take, from the other rows, the last one
// whose label or filename holds their text (a row going to the first such slot).
std::vector<int> MatchNvRows(const std::vector<FlashPartition>& rows, const std::vector<std::wstring>& settings);

// The restore list for one chosen dump, on the row the restore takes for it: the row the
// matching with the NV settings `nvReserve` gives the setting that equals the dump's
// label, or without such a setting the row it gives that label alone. The row keeps its
// own label; a dump that no row matches is refused. 1 saved, -1 otherwise (with a
// message box).
int GenerateRestoreXML(const std::wstring& rawprogramPath, const std::wstring& firmwareFolder,
                       const std::wstring& dumpPath, const std::wstring& serialNumber,
                       const std::vector<std::wstring>& nvReserve);

// The dump chosen for a restore checked against the row the restore takes for it, before
// anything is switched: a missing or empty dump, or one shorter or longer than its row,
// is refused with a box naming the file and both sizes, and so is a dump whose label no
// row matches, naming its label and the list. Where the row gives no size, the log says
// the size went unchecked. 1 fit, -1 after a box.
int CheckRestoreDump(const Reporter& report, const std::wstring& rawprogramPath, const std::wstring& dumpPath,
                     const std::vector<std::wstring>& nvReserve);

// True when the element name is exactly "erase".
bool IsEraseElement(const std::wstring& elementName);

// Label of a dump name: the text strictly between its first and last '_' ("" when none).
std::wstring DumpLabel(const std::wstring& dumpPath);

// The rows of a generated list (the read list of `stem`, as the loader is given it),
// without a message box. False when it cannot be read.
bool LoadGeneratedList(const std::wstring& stem, std::vector<FlashPartition>* rows);
// The same for any list file.
bool LoadListRows(const std::string& path, std::vector<FlashPartition>* rows);

// Why the list at `path` (a partition or patch list) does not load as the run and the
// loaders load it: TinyXML's reason with its line, or no root element; "" when it loads,
// however few rows it holds.
std::string ListLoadFault(const std::string& path);
