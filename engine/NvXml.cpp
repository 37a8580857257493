#include "engine/NvXml.h"

#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "engine/NvDumpCheck.h"
#include "engine/KeptBackups.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/core/XmlText.h"

#include <tinyxml.h>

#include <cwctype>
#include <iterator>
#include <memory>
#include <vector>

namespace {

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

void ShowMessage(const std::wstring& text) { MessageBox(nullptr, text, L"", MB_OK); }

void MakeDumpFolder() {
  if (!qm::FileExists(NV_DUMP_FOLDER)) qm::MakeDirs(NV_DUMP_FOLDER);
}

// Copies the attributes of one row whose names are field names (any letter case).
FlashPartition ReadRow(const TiXmlElement* row) {
  FlashPartition record;
  struct Field { const wchar_t* name; std::wstring FlashPartition::*member; };
  static const Field fields[] = {
      {L"pages_per_block", &FlashPartition::PAGES_PER_BLOCK},
      {L"sector_size_in_bytes", &FlashPartition::SECTOR_SIZE_IN_BYTES},
      {L"filename", &FlashPartition::filename},
      {L"label", &FlashPartition::label},
      {L"last_sector", &FlashPartition::last_sector},
      {L"num_partition_sectors", &FlashPartition::num_partition_sectors},
      {L"physical_partition_number", &FlashPartition::physical_partition_number},
      {L"start_sector", &FlashPartition::start_sector},
  };
  for (const TiXmlAttribute* a = row->FirstAttribute(); a; a = a->Next()) {
    std::wstring name = Lower(qm::Utf8ToWide(a->Name()));
    for (const Field& f : fields) {
      if (name == f.name) record.*f.member = qm::Utf8ToWide(a->Value());
    }
  }
  return record;
}

// Loads the partition list and returns its rows in document order, and the erase mode
// its first row's element name asks for. False after a message box.
bool LoadPartitionList(const std::wstring& rawprogramPath, std::vector<FlashPartition>* rows, int* eraseMode) {
  std::string path = qm::WideToUtf8(rawprogramPath);
  if (!qm::FileExists(path)) {
    ShowMessage(L"Can't find flash xml file: " + rawprogramPath);
    return false;
  }
  TiXmlDocument doc(path);
  if (!qm::LoadXmlFile(&doc, path)) {
    ShowMessage(L"Can't load xml file: " + rawprogramPath);
    return false;
  }
  const TiXmlElement* root = doc.FirstChildElement();
  // A list without rows has nothing to take; it is reported like a missing root.
  const TiXmlElement* first = root ? root->FirstChildElement() : nullptr;
  if (!first) {
    ShowMessage(L"Can't find xml file root-element !");
    return false;
  }
  *eraseMode = IsEraseElement(qm::Utf8ToWide(first->Value())) ? ERASE_MODE_LISTED : ERASE_MODE_ALL;
  for (const TiXmlElement* row = first; row; row = row->NextSiblingElement()) rows->push_back(ReadRow(row));
  return true;
}

TiXmlElement* AddElement(TiXmlElement* parent, const char* name, const FlashPartition& p,
                         const std::wstring& filename, const std::wstring& label) {
  auto* e = new TiXmlElement(name);
  auto setIfAny = [e](const char* attr, const std::wstring& value) {
    if (!value.empty()) e->SetAttribute(attr, qm::WideToUtf8(value));
  };
  setIfAny("PAGES_PER_BLOCK", p.PAGES_PER_BLOCK);
  setIfAny("SECTOR_SIZE_IN_BYTES", p.SECTOR_SIZE_IN_BYTES);
  e->SetAttribute("filename", qm::WideToUtf8(filename));
  setIfAny("label", label);
  setIfAny("last_sector", p.last_sector);
  setIfAny("num_partition_sectors", p.num_partition_sectors);
  setIfAny("physical_partition_number", p.physical_partition_number);
  setIfAny("start_sector", p.start_sector);
  parent->LinkEndChild(e);
  return e;
}

// A document with the declaration and the empty "data" root.
TiXmlElement* StartDocument(TiXmlDocument* doc) {
  doc->LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("data");
  doc->LinkEndChild(root);
  return root;
}

std::string XmlPath(const std::wstring& stem) { return "./" + qm::WideToUtf8(stem) + ".xml"; }

std::wstring DumpName(const std::wstring& serialNumber, const std::wstring& label) {
  std::wstring owner = serialNumber;
  if (owner.empty()) owner = L"Time" + std::to_wstring(static_cast<int>(GetTickCount()));
  return L"ZVAK/" + owner + L"_" + label + L"_nvbak.zvak";
}

}  // namespace

bool IsEraseElement(const std::wstring& elementName) { return elementName == L"erase"; }

std::wstring DumpLabel(const std::wstring& dumpPath) {
  std::size_t slash = dumpPath.find_last_of(L'/');
  std::wstring name = slash == std::wstring::npos ? dumpPath : dumpPath.substr(slash + 1);
  std::size_t first = name.find(L'_');
  std::size_t last = name.rfind(L'_');
  if (first == std::wstring::npos || last <= first + 1) return L"";
  return name.substr(first + 1, last - first - 1);
}

std::vector<int> MatchNvRows(const std::vector<FlashPartition>& rows, const std::vector<std::wstring>& settings) {
  std::vector<int> taken(settings.size(), -1);
  // A row whose label is a setting's text goes to that setting's first slot; a later such row wins.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t i = 0; i < settings.size(); ++i) {
      if (!settings[i].empty() && rows[r].label == settings[i]) {
        taken[i] = static_cast<int>(r);
        break;
      }
    }
  }
  // A text with a row of its own takes no other row, also in a slot that repeats it.
  std::vector<bool> textHasRow(settings.size()), rowTaken(rows.size());
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (taken[i] >= 0) rowTaken[taken[i]] = true;
    for (std::size_t j = 0; j < settings.size(); ++j) {
      if (taken[j] >= 0 && settings[j] == settings[i]) textHasRow[i] = true;
    }
  }
  // The other rows fill the other slots: each goes to the first slot whose text its label
  // or filename holds; a later row wins.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rowTaken[r]) continue;
    for (std::size_t i = 0; i < settings.size(); ++i) {
      const std::wstring& wanted = settings[i];
      if (wanted.empty() || textHasRow[i]) continue;
      if (rows[r].label.find(wanted) != std::wstring::npos || rows[r].filename.find(wanted) != std::wstring::npos) {
        taken[i] = static_cast<int>(r);
        break;
      }
    }
  }
  return taken;
}

std::vector<std::wstring> CUpdateEngine::NvReserve() const {
  return {std::begin(m_csNvReserve), std::end(m_csNvReserve)};
}

void CUpdateEngine::MatchBackupPartitions(const std::vector<FlashPartition>& rows) {
  const std::vector<int> taken = MatchNvRows(rows, NvReserve());
  for (int i = 0; i < NV_RESERVE_SLOTS; ++i) {
    if (taken[i] < 0) continue;
    m_partitions[i] = rows[taken[i]];
    m_partitions[i].label = m_csNvReserve[i];
    m_partitions[i].used = 1;
  }
}

int CUpdateEngine::GenerateReadWriteXML(const std::wstring& rawprogramPath, const std::wstring& /*firmwareFolder*/,
                                        const std::wstring& serialNumber, int* eraseMode) {
  std::string readPath = XmlPath(m_csNvReadFile.empty() ? qm::Utf8ToWide(NV_READ_XML_STEM) : m_csNvReadFile);
  std::string writePath = XmlPath(m_csNvWriteFile.empty() ? qm::Utf8ToWide(NV_WRITE_XML_STEM) : m_csNvWriteFile);
  MakeDumpFolder();

  std::vector<FlashPartition> rows;
  int mode = ERASE_MODE_ALL;
  if (!LoadPartitionList(rawprogramPath, &rows, &mode)) return -1;
  if (eraseMode) *eraseMode = mode;
  MatchBackupPartitions(rows);

  TiXmlDocument readDoc, writeDoc;
  TiXmlElement* readRoot = StartDocument(&readDoc);
  TiXmlElement* writeRoot = StartDocument(&writeDoc);
  m_nvDumps.clear();
  m_nvDumpRows.clear();
  for (const FlashPartition& slot : m_partitions) {
    if (!slot.used) continue;
    std::wstring dump = DumpName(serialNumber, slot.label);
    m_nvDumps.push_back(dump);
    m_nvDumpRows.push_back(slot);
    AddElement(readRoot, "read", slot, dump, slot.label);
    AddElement(writeRoot, "program", slot, dump, slot.label);
  }
  MakeDumpFolder();
  if (!readDoc.SaveFile(readPath)) return -1;
  if (!writeDoc.SaveFile(writePath)) return -1;
  return 1;
}

bool CUpdateEngine::KeepEarlierNvDumps(const Reporter& report) {
  for (std::size_t i = 0; i < m_nvDumps.size(); ++i) {
    if (!KeepEarlierNvDump(report, qm::WideToUtf8(m_nvDumps[i]), m_nvDumpRows[i])) return false;
  }
  return true;
}

namespace {

// The checks of a restore's inputs and the row it takes for the dump (*found false when
// none): the row the backup's matching gives the setting that equals the dump's label,
// or, without such a setting, the row it gives that label alone. False after a message box.
bool PickRestoreRow(const std::wstring& rawprogramPath, const std::wstring& dumpPath,
                    const std::vector<std::wstring>& nvReserve, FlashPartition* taken, bool* found) {
  if (!qm::FileExists(qm::WideToUtf8(rawprogramPath))) {
    ShowMessage(L"Can't find flash xml file: " + rawprogramPath);
    return false;
  }
  if (dumpPath.empty()) {
    ShowMessage(L"The zvak file information is empty!!!");
    return false;
  }
  std::wstring label = DumpLabel(dumpPath);
  if (label.empty()) {
    ShowMessage(L"The zvak file miss nv label information, Please check it!!!");
    return false;
  }
  std::vector<FlashPartition> rows;
  int eraseMode = ERASE_MODE_ALL;
  if (!LoadPartitionList(rawprogramPath, &rows, &eraseMode)) return false;
  std::vector<std::wstring> settings = {label};
  std::size_t slot = 0;
  for (std::size_t i = 0; i < nvReserve.size(); ++i) {
    if (nvReserve[i] == label) {
      settings = nvReserve;
      slot = i;
      break;
    }
  }
  const int row = MatchNvRows(rows, settings)[slot];
  *found = row >= 0;
  if (*found) *taken = rows[row];
  return true;
}

// What is wrong with the dump for its row of `rawprogramPath` ("" when it may be written):
// the file and both sizes. A dump must fill its row exactly; a row without a size takes
// any dump that is not empty. A dump without a row has no place to be written to.
std::wstring DumpRefusal(const FlashPartition& row, bool found, const std::wstring& dumpPath,
                         const std::wstring& rawprogramPath) {
  const NvDumpVerdict verdict = JudgeNvDump(row, qm::FileSize(qm::WideToUtf8(dumpPath)));
  const bool longer = verdict.kind == NvDumpVerdict::Complete && verdict.size > verdict.expected;
  if (!found) {
    if (verdict.kind == NvDumpVerdict::Missing) return L"NV dump " + dumpPath + L" does not exist.";
    if (verdict.kind == NvDumpVerdict::Empty) return L"NV dump " + dumpPath + L" is empty.";
    return L"NV dump " + dumpPath + L": no row of " + rawprogramPath + L" matches its label " + DumpLabel(dumpPath) +
           L"; it is not written.";
  }
  if (verdict.Good() && !longer) return L"";
  const NvRowSize rowSize = RowSizeOf(row);
  const std::wstring wanted =
      rowSize.kind == NvRowSize::TooLarge
          ? L"num_partition_sectors " + row.num_partition_sectors + L" x SECTOR_SIZE_IN_BYTES " +
                row.SECTOR_SIZE_IN_BYTES + L" bytes, past 64 bits"
          : std::to_wstring(rowSize.bytes) + L" bytes";
  const std::wstring held = verdict.kind == NvDumpVerdict::Missing ? L" does not exist"
                                                                   : L" holds " + std::to_wstring(verdict.size) + L" bytes";
  const std::wstring rowName = row.label.empty() ? row.filename : row.label;
  return L"NV dump " + dumpPath + held + L"; its row " + rowName + L" asks for " + wanted +
         (longer ? L". It is larger than its partition and is not written."
                 : L". It is no complete backup and is not written.");
}

}  // namespace

int CheckRestoreDump(const Reporter& report, const std::wstring& rawprogramPath, const std::wstring& dumpPath,
                     const std::vector<std::wstring>& nvReserve) {
  FlashPartition row;
  bool found = false;
  if (!PickRestoreRow(rawprogramPath, dumpPath, nvReserve, &row, &found)) return -1;
  if (const std::wstring refusal = DumpRefusal(row, found, dumpPath, rawprogramPath); !refusal.empty()) {
    report.Log("[error] " + qm::WideToUtf8(refusal) + "\n");
    ShowMessage(refusal);
    return -1;
  }
  const std::string dump = qm::WideToUtf8(dumpPath);
  const NvRowSize size = RowSizeOf(row);
  if (size.kind != NvRowSize::Known) {
    report.Log("[info] NV restore: the size of " + dump + " went unchecked (its row " + size.why + ")\n");
  }
  return 1;
}

int GenerateRestoreXML(const std::wstring& rawprogramPath, const std::wstring& /*firmwareFolder*/,
                       const std::wstring& dumpPath, const std::wstring& /*serialNumber*/,
                       const std::vector<std::wstring>& nvReserve) {
  std::string restorePath = XmlPath(qm::Utf8ToWide(NV_RESTORE_XML_STEM));
  MakeDumpFolder();
  FlashPartition taken;
  bool found = false;
  if (!PickRestoreRow(rawprogramPath, dumpPath, nvReserve, &taken, &found)) return -1;
  // Checked before the switch too; a dump that changed since is refused all the same.
  if (const std::wstring refusal = DumpRefusal(taken, found, dumpPath, rawprogramPath); !refusal.empty()) {
    ShowMessage(refusal);
    return -1;
  }
  TiXmlDocument doc;
  AddElement(StartDocument(&doc), "program", taken, dumpPath, taken.label);
  MakeDumpFolder();
  return doc.SaveFile(restorePath) ? 1 : -1;
}

bool LoadGeneratedList(const std::wstring& stem, std::vector<FlashPartition>* rows) {
  return LoadListRows(XmlPath(stem), rows);
}

namespace {

// The list's root element, or null with what kept the list from loading in *fault.
const TiXmlElement* LoadListRoot(TiXmlDocument* doc, const std::string& path, std::string* fault) {
  if (!qm::FileExists(path) || !qm::LoadXmlFile(doc, path)) {
    *fault = "Can't load xml file: " + path;
    // TinyXML gives no line for a document it found empty.
    if (doc->Error()) *fault += std::string(": ") + doc->ErrorDesc();
    if (doc->Error() && doc->ErrorRow() > 0) *fault += " (line " + std::to_string(doc->ErrorRow()) + ")";
    return nullptr;
  }
  const TiXmlElement* root = doc->FirstChildElement();
  if (!root) *fault = "Can't find xml file root-element ! in " + path;
  return root;
}

}  // namespace

bool LoadListRows(const std::string& path, std::vector<FlashPartition>* rows) {
  TiXmlDocument doc(path);
  std::string fault;
  const TiXmlElement* root = LoadListRoot(&doc, path, &fault);
  if (!root) return false;
  for (const TiXmlElement* row = root->FirstChildElement(); row; row = row->NextSiblingElement())
    rows->push_back(ReadRow(row));
  return true;
}

std::string ListLoadFault(const std::string& path) {
  TiXmlDocument doc(path);
  std::string fault;
  LoadListRoot(&doc, path, &fault);
  return fault;
}
