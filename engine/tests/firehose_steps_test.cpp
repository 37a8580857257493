// The loop over a Firehose sequence: what it says of the NV dumps when the module's NV
// is at stake.
#include "engine/FirehoseSteps.h"
#include "engine/FirehoseTexts.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>

namespace {

// The dumps' names hold the module's serial number; a dump named before C1 controls were
// refused there still holds one. The terminal gets them escaped.
TEST(RunFirehoseSteps, LinesNamingTheDumpsEscapeThemOnTheConsole) {
  CUpdateEngine engine;
  engine.m_nvDumps = {qm::Utf8ToWide("./ZVAK/QM\xC2\x9B" "2J01_efs2_nvbak.zvak")};
  FirehoseStep keptNote;
  keptNote.included = false;
  keptNote.tellDumpsKept = true;
  // An erase whose program cannot start fails with the NV erased.
  FirehoseStep erase{.command = {{L"/nonexistent/BinLoader.exe"}, L"BinLoader.exe --erase"},
                     .tool = TOOL_STEP_ERASE,
                     .failed = &fh_text::EraseFailed,
                     .error = DL_ERR_ERASE,
                     .erasesNv = true};
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunFirehoseSteps(engine, ConsoleReporter(LogTarget::None), {keptNote, erase}), DL_ERR_ERASE);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.find("\xC2\x9B"), std::string::npos) << printed;
  EXPECT_NE(printed.find("ZVAK/: QM\\xC2\\x9B2J01_efs2_nvbak.zvak\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("kept in the dumps QM\\xC2\\x9B2J01_efs2_nvbak.zvak in "), std::string::npos) << printed;
}

}  // namespace
