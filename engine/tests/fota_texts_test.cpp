// The console's printed FOTA lines where the window's status line has a text of its own.
#include "engine/FotaTexts.h"

#include <gtest/gtest.h>

namespace {

std::string Printed(const TextRow<int>& row, int com) {
  ConsoleReporter report(LogTarget::None);
  testing::internal::CaptureStdout();
  report.Say(row, com);
  return testing::internal::GetCapturedStdout();
}

TEST(FotaTexts, ReopenFailuresPrintWholeLines) {
  EXPECT_EQ(Printed(fota_text::ReopenFailed, 7),
            "[Foat Info]---> Step 9-1: Connect COM [7] failed, try again, please wait...\n");
  EXPECT_EQ(Printed(fota_text::ReopenFailedAgain, 7),
            "[Foat Info]---> Step 9-2: Retry connect COM [7] failed, please check module!!!\n");
}

}  // namespace
