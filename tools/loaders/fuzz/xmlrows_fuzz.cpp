// The rawprogram and patch lists as the stand-in loaders read them: any file is either
// refused with a reason or gives rows with lower-case attribute names.
#include "tests/fuzz/FuzzSupport.h"
#include "tools/loaders/XmlRows.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = qmfuzz::WriteInput("patch_p4K_b256K.xml", data, size);
  std::vector<loaders::XmlRow> rows;
  std::string error;
  if (!loaders::LoadXmlRows(path, &rows, &error)) {
    qmfuzz::Check(!error.empty(), "refused without a reason");
    return 0;
  }
  for (const loaders::XmlRow& row : rows) {
    for (const auto& [name, value] : row.attributes) {
      for (char c : name) qmfuzz::Check(!std::isupper(static_cast<unsigned char>(c)), "attribute name not lower-cased");
      qmfuzz::Check(row.Get(name) == value, "attribute lookup");
    }
  }
  return 0;
}
