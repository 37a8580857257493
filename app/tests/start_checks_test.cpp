// The checks before an update: one table, made by the window and the console each its own way.
#include "app/StartChecks.h"

#include "settings/ChipPlatform.h"
#include "tests/support/FakeProcessTable.h"

#include <cstring>
#include <string>
#include <gtest/gtest.h>

namespace {

using qm::FrontEnd;
using qm::UpdateKind;

// The window's box text for the first check the window makes that fails, or null when the inputs
// pass every check.
const wchar_t* WindowText(const qm::UpdateInputs& inputs) {
  const qm::InputCheck* failed = qm::FirstFailedInputCheck(inputs, FrontEnd::Window);
  return failed ? failed->windowBox : nullptr;
}

// The console's printed line for its first failing check, or null when it accepts.
const char* ConsoleText(const qm::UpdateInputs& inputs) {
  const qm::InputCheck* failed = qm::FirstFailedInputCheck(inputs, FrontEnd::Console);
  return failed ? failed->consoleLine : nullptr;
}

}  // namespace

// Where the two front ends judge the same inputs differently (null: accepted).
TEST(InputChecks, EachFrontEndMakesItsOwnChecks) {
  // The text ends in "(COM3)", and the rows that use it give comNumber 3.
  const wchar_t* const kAtPort = L"USB AT Port [ttyUSB2] (COM3)";
  const struct Row {
    const char* name;
    int platform;
    const wchar_t* port;
    int com;
    UpdateKind kind;
    const wchar_t* file;
    const wchar_t* window;
    const char* console;
  } rows[] = {
      {"the port is the window's", PLAT_QUALCOMM, L"", 0, UpdateKind::WholePackage, L"/fw/prog.mbn",
       L"ComPort Is Invalid!", nullptr},
      {"a port text without its number", PLAT_QUALCOMM, L"USB AT Port", 0, UpdateKind::WholePackage,
       L"/fw/prog.mbn", L"ComPort Is Invalid!", nullptr},
      {"no download type", PLAT_QUALCOMM, kAtPort, 3, UpdateKind::Unknown, L"/fw/prog.mbn",
       L"Download Type Is Invalid!", "[Info]---->: Download type is invalid!\n"},
      {"no file", PLAT_MTK, L"", 0, UpdateKind::WholePackage, L"", L"File Path Is Invalid!",
       "[Info]---->: File path is invalid!\n"},
      {"the window takes an MTK list for a Qualcomm package", PLAT_QUALCOMM, kAtPort, 3, UpdateKind::WholePackage,
       L"/fw/flash.xml", nullptr, "[Info]---->: In Qualcomm plat, the FW file type is invalid! \n"},
      {"the window takes a programmer on MediaTek", PLAT_MTK, L"", 0, UpdateKind::WholePackage, L"/fw/prog.mbn",
       nullptr, "[Info]---->: In MTK plat, the FW file type is invalid! \n"},
      {"the console checks FOTA files on Qualcomm only", PLAT_NONE, L"", 0, UpdateKind::Fota, L"/fw/prog.mbn",
       L"File Path Is Invalid!", nullptr},
      {"MediaTek FOTA with a list", PLAT_MTK, L"", 0, UpdateKind::Fota, L"/fw/flash.xml", L"File Path Is Invalid!",
       nullptr},
      {"a FOTA package", PLAT_QUALCOMM, kAtPort, 3, UpdateKind::Fota, L"/fw/a_b-diff.Zip", nullptr, nullptr},
  };
  // Each row builds new inputs, and both front ends judge those same inputs.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    qm::UpdateInputs inputs;
    inputs.platform = row.platform;
    inputs.portText = row.port;
    inputs.comNumber = row.com;
    inputs.kind = row.kind;
    inputs.filePath = row.file;
    const wchar_t* window = WindowText(inputs);
    const char* console = ConsoleText(inputs);
    // Null maps to "(accepted)", so a mismatch shows the texts rather than comparing pointers.
    EXPECT_EQ(window ? std::wstring(window) : L"(accepted)", row.window ? std::wstring(row.window) : L"(accepted)");
    EXPECT_EQ(console ? std::string(console) : "(accepted)", row.console ? std::string(row.console) : "(accepted)");
  }
}

// For each tool, no warning comes while nothing runs. While its program runs, only its own kind
// warns, and neither the other tool's kind nor kind 7 does.
TEST(ToolWarnings, OnlyTheRunningToolOfTheKindWarns) {
  const struct { int kind; int otherKind; const char* program; } rows[] = {
      {qm::kToolQpstServer, qm::kToolSscom, "QPSTServer"},
      {qm::kToolSscom, qm::kToolQpstServer, "SSCOM"},
  };
  qmtest::FakeProcessTable table;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.program);
    EXPECT_EQ(qm::RunningToolWarning(row.kind), nullptr);
    // The process is listed by its path, and the check goes by the program's file name.
    table.AddProgram(4100, std::string("/opt/tools/") + row.program);
    const qm::ToolWarning* warning = qm::RunningToolWarning(row.kind);
    const qm::ToolWarning* other = qm::RunningToolWarning(row.otherKind);
    const qm::ToolWarning* noKind = qm::RunningToolWarning(7);
    // The program is removed before any assertion, so the next row starts with nothing running.
    table.Remove(4100);
    ASSERT_NE(warning, nullptr);
    // The name is widened byte by byte, which is enough for these ASCII program names.
    const std::wstring name(row.program, row.program + std::strlen(row.program));
    // rfind with position 0 returning 0 means the text begins with this prefix.
    EXPECT_EQ(std::wstring(warning->windowBox).rfind(name + L" is detected. We suggest that you close " + name, 0), 0u);
    EXPECT_EQ(std::wstring(warning->consoleBox).rfind(name + L" is detected. Suggest", 0), 0u);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(noKind, nullptr);
    // Once the program is gone, no warning comes, because each call looks at the table again.
    EXPECT_EQ(qm::RunningToolWarning(row.kind), nullptr);
  }
}
