// The partition list of a firmware package as the NV backup and restore read it: any
// list either is refused or gives read, write and restore lists that parse again and
// name the dumps as the backup does. A list the check before the switch refuses is one
// that no run could load.
#include "engine/NvXml.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Dialogs.h"
#include "platform/core/XmlText.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Rows of a list written by the tool; -1 when it does not parse.
int RowsOf(const char* path, const std::string& element, const std::string& filenamePrefix) {
  TiXmlDocument doc;
  if (!qm::LoadXmlFile(&doc, path)) return -1;
  const TiXmlElement* root = doc.RootElement();
  if (!root || std::string(root->Value()) != "data") return -1;
  int rows = 0;
  for (const TiXmlElement* row = root->FirstChildElement(); row; row = row->NextSiblingElement(), ++rows) {
    const char* filename = row->Attribute("filename");
    if (element != row->Value() || !filename || std::string(filename).rfind(filenamePrefix, 0) != 0) return -1;
  }
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The lists and the dump folder are written to the working directory.
  std::filesystem::current_path(qmfuzz::ScratchDir());
  qm::SetMessageBoxHandler([](HWND, const std::wstring&, const std::wstring&, UINT) { return IDOK; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string listPath = qmfuzz::WriteInput("rawprogram_nand_p4K_b256K.xml", data, size);
  const std::wstring list = std::filesystem::path(listPath).wstring();
  const std::wstring folder = qmfuzz::ScratchDir().wstring();
  std::filesystem::remove("Zorvane_NVBak_Read.xml");
  std::filesystem::remove("Zorvane_NVBak_Write.xml");
  std::filesystem::remove("Zorvane_NVBak_Restore.xml");

  CUpdateEngine engine;
  engine.m_csNvReadFile = engine.m_csNvWriteFile = L"";
  const wchar_t* wanted[] = {L"efs2", L"fsg", L"modemst1"};
  for (int i = 0; i < 3; ++i) engine.m_csNvReserve[i] = wanted[i];
  for (int i = 3; i < NV_RESERVE_SLOTS; ++i) engine.m_csNvReserve[i].clear();
  const bool refused = !ListLoadFault(listPath).empty();
  std::vector<FlashPartition> rows;
  qmfuzz::Check(LoadListRows(listPath, &rows) == !refused, "list check");
  const int generated = engine.GenerateReadWriteXML(list, folder, L"8640");
  qmfuzz::Check(!refused || generated == -1, "refused list");
  if (generated == 1) {
    int used = 0;
    for (const FlashPartition& slot : engine.m_partitions) used += slot.used ? 1 : 0;
    qmfuzz::Check(RowsOf("Zorvane_NVBak_Read.xml", "read", "ZVAK/8640_") == used, "read list");
    qmfuzz::Check(RowsOf("Zorvane_NVBak_Write.xml", "program", "ZVAK/8640_") == used, "write list");
  }
  if (GenerateRestoreXML(list, folder, L"ZVAK/8640_efs2_nvbak.zvak", L"8640", engine.NvReserve()) == 1)
    qmfuzz::Check(RowsOf("Zorvane_NVBak_Restore.xml", "program", "ZVAK/8640_efs2_nvbak.zvak") == 1, "restore list");
  return 0;
}
