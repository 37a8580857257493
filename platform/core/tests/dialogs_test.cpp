/*
 * Checks the dialog layer that stands in for message boxes and file pickers. With no handler
 * installed, a message box writes its caption and text to standard error and returns the answer of
 * its default button. An installed handler answers instead and is given the caption. A handler
 * stays in effect until it is set back to nullptr, so each test that installs one clears it before
 * it ends.
 */
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <gtest/gtest.h>

// Without MB_DEFBUTTON2 the first button is the default; with it, the second one is (Cancel for
// OK/Cancel, No for Yes/No). Icon flags do not change the answer.
TEST(Dialogs, DefaultAnswerFollowsTheDefaultButton) {
  struct Case { UINT type; int answer; };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL, IDYES},
  };
  for (const Case& c : cases) EXPECT_EQ(qm::DefaultAnswer(c.type), c.answer) << c.type;
}

TEST(Dialogs, WithoutHandlerTheTextGoesToStandardErrorAndTheDefaultIsTaken) {
  testing::internal::CaptureStderr();
  // The wide text reaches standard error as UTF-8, after the caption and a colon.
  int answer = MessageBox(nullptr, L"Erase all? \u00FC", L"Quenmark", MB_YESNO | MB_DEFBUTTON2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Quenmark: Erase all? \xC3\xBC\n");
  EXPECT_EQ(answer, IDNO);
}

TEST(Dialogs, ScriptedHandlerAnswersAndGetsTheApplicationNameAsCaption) {
  std::wstring seenCaption, seenText;
  qm::SetMessageBoxHandler([&](HWND, const std::wstring& text, const std::wstring& caption, UINT) {
    seenText = text;
    seenCaption = caption;
    return IDCANCEL;
  });
  // The empty caption reaches the handler as the running program's executable stem.
  EXPECT_EQ(MessageBox(nullptr, L"question", L"", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(seenText, L"question");
  EXPECT_EQ(seenCaption, qm::Utf8ToWide(qm::ExecutableStem()));
  qm::SetMessageBoxHandler(nullptr);
  testing::internal::CaptureStderr();
  // Once the handler is cleared, the default path answers again: OK for MB_OKCANCEL. Standard
  // error is captured only to keep the text out of the test output.
  EXPECT_EQ(MessageBox(nullptr, L"q", L"c", MB_OKCANCEL), IDOK);
  testing::internal::GetCapturedStderr();
}

TEST(Dialogs, FileDialogIsCancelledWithoutHandler) {
  // A cancelled dialog leaves the out parameter as it was. The handler gets the filter and default
  // extension exactly as passed, and writes the chosen path.
  std::wstring path = L"unchanged";
  EXPECT_FALSE(qm::ShowOpenFileDialog(L"Programmer Files(*.mbn;*.elf)|*.mbn;*.elf||", L"*.mbn", &path));
  EXPECT_EQ(path, L"unchanged");
  std::wstring extension;
  qm::SetFileDialogHandler([&](const std::wstring& filter, const std::wstring& defaultExtension, std::wstring* chosen) {
    extension = defaultExtension;
    *chosen = filter.find(L"*.mbn") != std::wstring::npos ? L"/fw/prog_firehose.mbn" : L"";
    return true;
  });
  EXPECT_TRUE(qm::ShowOpenFileDialog(L"Programmer Files(*.mbn;*.elf)|*.mbn;*.elf||", L"*.mbn", &path));
  EXPECT_EQ(path, L"/fw/prog_firehose.mbn");
  EXPECT_EQ(extension, L"*.mbn");
  qm::SetFileDialogHandler(nullptr);
}
