// Module text in file names: the serial number chooses no folder and no label.
#include "engine/ModuleTextNames.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleTextNames, OnlyPlainShortTextNamesAFile) {
  const struct { std::string text; const char* fault; } rows[] = {
      {"8640", ""},
      {"", ""},
      {"SN-0042.a", ""},
      {std::string(64, 'A'), ""},
      {std::string(65, 'A'), "65 bytes, more than 64"},
      {"../../x/pwn", "it holds '/'"},
      {"AB_12", "it holds '_'"},
      {"86\n40", "it holds a control byte"},
      {std::string("86\x7f" "40"), "it holds a control byte"},
      {std::string("86\0" "40", 5), "it holds a control byte"},
      // C1 controls in UTF-8 (U+009B starts an escape sequence on some terminals); U+00A0 is none.
      {"QM\xC2\x9B" "2J01", "it holds a control byte"},
      {"QM\xC2\x80", "it holds a control byte"},
      {"QM\xC2\xA0" "01", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ModuleTextNameFault(row.text), row.fault);
  }
}

}  // namespace
