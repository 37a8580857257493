/*
 * Tests the console's start checks: CheckParams on mode, file and platform, and the warning about
 * a running serial tool. BoxRecorder swaps the message-box handler for one that records each box's
 * text and type, and standard output is captured around each call. Together they show what a check
 * prints and which boxes it raises. The process table is a fake, so a tool "runs" only while the
 * test has added it.
 */
#include "app/ConsoleChecks.h"

#include "device/SharedTypes.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "tests/support/FakeProcessTable.h"

#include <gtest/gtest.h>


namespace {

// Records every message box instead of showing it.
class BoxRecorder {
public:
  // The handler answers IDOK to every box. It appends the text and the type in the order the boxes
  // are shown.
  BoxRecorder() {
    qm::SetMessageBoxHandler([this](HWND, const std::wstring& text, const std::wstring&, UINT type) {
      texts.push_back(text);
      types.push_back(type);
      return IDOK;
    });
  }
  // Resetting to an empty handler means no later box reaches the vectors of a destroyed recorder
  // through the captured this.
  ~BoxRecorder() { qm::SetMessageBoxHandler({}); }
  std::vector<std::wstring> texts;
  std::vector<UINT> types;
};

}  // namespace

TEST(CheckParams, RefusesWithAPrintedLineAndABox) {
  struct Case {
    int mode;
    const wchar_t* file;
    int platform;
    const char* printed;  // null: accepted
    const wchar_t* boxed;
  };
  // Modes 0 and 4 lie outside 1 to 3 and fail first, as the download type. The Qualcomm box texts
  // begin with a blank, and the printed lines end in " \n", so the expected strings must match
  // them byte for byte.
  const Case cases[] = {
      {0, L"/fw/prog.mbn", PLAT_QUALCOMM, "[Info]---->: Download type is invalid!\n", L"Download type is invalid!"},
      {4, L"/fw/prog.mbn", PLAT_QUALCOMM, "[Info]---->: Download type is invalid!\n", L"Download type is invalid!"},
      {1, L"", PLAT_QUALCOMM, "[Info]---->: File path is invalid!\n", L"File path is invalid!"},
      {1, L"/fw/flash.xml", PLAT_QUALCOMM, "[Info]---->: In Qualcomm plat, the FW file type is invalid! \n",
       L" In Qualcomm plat, the FW file type is invalid!"},
      {2, L"/fw/update-diff.zip", PLAT_QUALCOMM,
       "[Info]---->: In Qualcomm plat, the FW file type is invalid! \n",
       L" In Qualcomm plat, the FW file type is invalid!"},
      {1, L"/fw/prog.mbn", PLAT_MTK, "[Info]---->: In MTK plat, the FW file type is invalid! \n",
       L"In MTK plat, the FW file type is invalid!"},
      {3, L"/fw/prog.mbn", PLAT_QUALCOMM, "[Info]---->: Foat update: file type is invalid! \n",
       L"Foat update: file type is invalid!"},
      // Accepted: extensions anywhere in the path, any letter case.
      {1, L"/fw/prog_firehose_nand.mbn", PLAT_QUALCOMM, nullptr, nullptr},
      {2, L"/fw/Prog_Firehose.Elf", PLAT_QUALCOMM, nullptr, nullptr},
      {1, L"/bak/module_efs2_1.zvak", PLAT_QUALCOMM, nullptr, nullptr},
      {3, L"/fw/a_b-diff.ZIP", PLAT_QUALCOMM, nullptr, nullptr},
      {2, L"/fw/flash.xml", PLAT_MTK, nullptr, nullptr},
      // The MediaTek test holds for every mode: FOTA is refused later, by the console.
      {3, L"/fw/flash.xml", PLAT_MTK, nullptr, nullptr},
  };
  // Each case gets a new recorder, so its box count starts at zero.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    BoxRecorder boxes;
    int platform = c.platform;
    // Only this one call is captured, so the printed text is exactly what the check wrote.
    testing::internal::CaptureStdout();
    int result = qm::console::CheckParams(c.mode, c.file, platform);
    std::string printed = testing::internal::GetCapturedStdout();
    if (c.printed) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(printed, c.printed);
      // ASSERT stops this case before texts[0] is read when no box came.
      ASSERT_EQ(boxes.texts.size(), 1u);
      EXPECT_EQ(boxes.texts[0], c.boxed);
      EXPECT_EQ(boxes.types[0], MB_OK);
    } else {
      // An accepted case returns 1, prints nothing and shows no box.
      EXPECT_EQ(result, 1);
      EXPECT_EQ(printed, "");
      EXPECT_TRUE(boxes.texts.empty());
    }
  }
}

// With no tool in the table, SSCOM's kind and kind 7, which belongs to no tool, both return 1
// silently. The result is 1 whether or not a warning is given.
TEST(WarnIfProcessRunningCmdLine, WarnsOnlyWhileTheToolRuns) {
  qmtest::FakeProcessTable table;
  BoxRecorder boxes;
  testing::internal::CaptureStdout();
  EXPECT_EQ(qm::console::WarnIfProcessRunningCmdLine(qm::console::kToolSscom), 1);
  EXPECT_EQ(qm::console::WarnIfProcessRunningCmdLine(7), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(boxes.texts.empty());

  // A program whose file name is SSCOM.
  table.AddProgram(4100, "/opt/tools/SSCOM");
  // Only SSCOM runs now, so asking about QPSTServer adds nothing to the output.
  testing::internal::CaptureStdout();
  EXPECT_EQ(qm::console::WarnIfProcessRunningCmdLine(qm::console::kToolSscom), 1);
  EXPECT_EQ(qm::console::WarnIfProcessRunningCmdLine(qm::console::kToolQpstServer), 1);
  std::string printed = testing::internal::GetCapturedStdout();

  EXPECT_NE(printed.find("[Info]---->: SSCOM is detected. Suggest that close SSCOM , otherwise it may "
                         "cause update failed!!!\n"),
            std::string::npos);
  EXPECT_EQ(printed.find("QPSTServer"), std::string::npos);
  // The output begins with 72 blanks and a line end, the first line of the separator, so the
  // warning line follows the separator.
  EXPECT_EQ(printed.substr(0, 73), std::string(72, ' ') + "\n");
  // QPSTServer raised no box, so the one box is SSCOM's.
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], L"SSCOM is detected. Suggest that close SSCOM , otherwise it may cause update failed!!!");
}
