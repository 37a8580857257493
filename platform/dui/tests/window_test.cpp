// Input, notifications, timers, modal loops, cross-thread messages and dialogs of
// the library's windows, in offscreen windows.
#include "platform/core/Dialogs.h"
#include "platform/dui/tests/TestWindow.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <atomic>
#include <fstream>

using namespace duitest;

namespace {

// An upper bound in real milliseconds for waits on GUI events. The waits return earlier once their
// condition holds.
constexpr int kWaitRealMs = 10000;

class DuiWindow : public ::testing::Test {
protected:
  void SetUp() override {
    SetUpGui();
    wnd.Create(nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
    ASSERT_TRUE(wnd.IsCreated());
    uitest::Layout(&wnd);
  }
  void TearDown() override {
    // The clock speed goes back to 0 and both presenters are cleared, so a sped-up clock or a stub
    // dialog never reaches the next test, even when this one fails part way.
    qm::SetClockSpeed(0);
    SetMessageBoxPresenter({});
    SetFileDialogPresenter({});
  }
  TestWindow wnd;
};

TEST_F(DuiWindow, WindowInitIsNotifiedOnceAfterShowing) {
  ProcessGuiEvents(kWaitRealMs, [&] { return wnd.Count(L"windowinit") > 0; });
  // Events are pumped a little longer after the first windowinit, so that a second one would be
  // counted.
  ProcessGuiEvents(50);
  EXPECT_EQ(wnd.Count(L"windowinit"), 1);
}

TEST(DuiSkinFile, AnAbsoluteSkinPathIsReadFromThereOthersBesideTheResources) {
  SetUpGui();
  const std::wstring skins = CPaintManagerUI::GetResourcePath();
  // A relative skin name is looked up beside this path, so with a directory that does not exist
  // the window builds no root.
  CPaintManagerUI::SetResourcePath(L"/nonexistent/");
  TestWindow elsewhere(L"test_small.xml");
  elsewhere.Create(nullptr, L"elsewhere", WS_POPUP, 0, 0, 0, 0);
  EXPECT_EQ(elsewhere.GetPaintManager()->GetRoot(), nullptr);
  TestWindow absolute(skins + L"/test_small.xml");
  absolute.Create(nullptr, L"absolute", WS_POPUP, 0, 0, 0, 0);
  EXPECT_NE(absolute.Find<CButtonUI>(L"okbtn"), nullptr);
  // The real resource path is restored, so later tests still find their skins.
  CPaintManagerUI::SetResourcePath(skins.c_str());
  for (TestWindow* w : {&elsewhere, &absolute})
    if (w->IsCreated()) w->DestroyWindow();
}

TEST_F(DuiWindow, ClickOnAButtonNotifiesClick) {
  ASSERT_TRUE(uitest::Click(&wnd, L"fixedbtn"));
  EXPECT_EQ(wnd.Count(L"click", L"fixedbtn"), 1);
  // A disabled button or one without mouse input does not.
  wnd.Find<CButtonUI>(L"fixedbtn")->SetEnabled(false);
  uitest::Click(&wnd, L"fixedbtn");
  // The button is enabled again before its mouse input is switched off, so the second ignored
  // click is due to mouse input alone.
  wnd.Find<CButtonUI>(L"fixedbtn")->SetEnabled(true);
  wnd.Find<CButtonUI>(L"fixedbtn")->SetMouseEnabled(false);
  uitest::Click(&wnd, L"fixedbtn");
  EXPECT_EQ(wnd.Count(L"click", L"fixedbtn"), 1);
}

TEST_F(DuiWindow, OptionsOfAGroupSelectOneAtATime) {
  auto* opt1 = wnd.Find<COptionUI>(L"opt1");
  auto* opt2 = wnd.Find<COptionUI>(L"opt2");
  ASSERT_TRUE(uitest::Click(&wnd, L"opt2"));
  EXPECT_TRUE(opt2->IsSelected());
  EXPECT_FALSE(opt1->IsSelected());
  EXPECT_EQ(wnd.Count(L"click", L"opt2"), 1);
  EXPECT_EQ(wnd.Count(L"selectchanged", L"opt2"), 1);
  // Clicking the selected one of a group keeps it selected.
  uitest::Click(&wnd, L"opt2");
  EXPECT_TRUE(opt2->IsSelected());
  // A check box without a group toggles.
  auto* chk = wnd.Find<CCheckBoxUI>(L"chk");
  uitest::Click(&wnd, L"chk");
  EXPECT_TRUE(chk->GetCheck());
  uitest::Click(&wnd, L"chk");
  EXPECT_FALSE(chk->GetCheck());
  // Each of the two toggles sends one selectchanged.
  EXPECT_EQ(wnd.Count(L"selectchanged", L"chk"), 2);
}

TEST_F(DuiWindow, ClickIsNotifiedBeforeTheOptionChanges) {
  bool selectedAtClick = true;
  // A notifier added next to the window's own one sees every notification. This one records opt2's
  // state at the moment its click arrives.
  struct Spy : INotifyUI {
    bool* out;
    COptionUI* opt;
    void Notify(TNotifyUI& msg) override {
      if (msg.sType == L"click" && msg.pSender == opt) *out = opt->IsSelected();
    }
  } spy;
  spy.out = &selectedAtClick;
  spy.opt = wnd.Find<COptionUI>(L"opt2");
  wnd.GetPaintManager()->AddNotifier(&spy);
  uitest::Click(&wnd, L"opt2");
  // The notifier is removed before spy leaves scope, so the paint manager holds no pointer to it.
  wnd.GetPaintManager()->RemoveNotifier(&spy);
  EXPECT_FALSE(selectedAtClick);
}

TEST_F(DuiWindow, TypingIntoAnEditGoesThroughItsNativeEdit) {
  auto* edit = wnd.Find<CEditUI>(L"edit");
  ASSERT_TRUE(uitest::Click(&wnd, L"edit"));
  ASSERT_TRUE(edit->IsEditing());
  ASSERT_TRUE(uitest::TypeText(&wnd, L"COM3"));
  EXPECT_EQ(edit->GetText(), L"COM3");
  // One textchanged per typed character: four for COM3.
  EXPECT_EQ(wnd.Count(L"textchanged", L"edit"), 4);
  uitest::PressKey(&wnd, VK_RETURN);
  EXPECT_EQ(wnd.Count(L"return", L"edit"), 1);
  // Leaving the edit closes the native edit and keeps the text.
  uitest::Click(&wnd, L"fixedbtn");
  ProcessGuiEvents(kWaitRealMs, [&] { return !edit->IsEditing(); });
  EXPECT_FALSE(edit->IsEditing());
  EXPECT_EQ(edit->GetText(), L"COM3");
  // Text set by the program while editing replaces the native text.
  uitest::Click(&wnd, L"edit");
  edit->SetText(L"abc");
  uitest::TypeText(&wnd, L"d");
  // The typed d lands after the text the program set.
  EXPECT_EQ(edit->GetText(), L"abcd");
}

TEST_F(DuiWindow, ListRowsSelectOnClickAndActivateOnDoubleClick) {
  auto* list = wnd.Find<CListUI>(L"list");
  for (int i = 0; i < 3; ++i) {
    auto* row = new CListTextElementUI;
    row->SetFixedHeight(20);
    row->SetName((L"row" + std::to_wstring(i)).c_str());
    list->Add(row);
    row->SetAttribute(L"font", L"7");
    row->SetText(0, (L"USB AT Port (COM" + std::to_wstring(i + 3) + L")").c_str());
  }
  // A new list has no selection, which is reported as -1.
  EXPECT_EQ(list->GetCurSel(), -1);
  ASSERT_TRUE(uitest::Click(&wnd, L"row1"));
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(wnd.Count(L"itemselect", L"list"), 1);
  EXPECT_TRUE(list->IsFocused());
  auto* row2 = static_cast<CListTextElementUI*>(list->GetItemAt(2));
  EXPECT_EQ(row2->GetText(0), L"USB AT Port (COM5)");
  ASSERT_TRUE(uitest::DoubleClick(&wnd, L"row2"));
  EXPECT_EQ(list->GetCurSel(), 2);
  EXPECT_EQ(wnd.Count(L"itemactivate", L"row2"), 1);
  // The double click reaches the window as exactly one WM_LBUTTONDBLCLK.
  EXPECT_EQ(wnd.CountMessages(WM_LBUTTONDBLCLK), 1);
  // Keys move the selection.
  uitest::PressKey(&wnd, VK_UP);
  // Up moves the selection from row 2 to row 1.
  EXPECT_EQ(list->GetCurSel(), 1);
  // Rows without names, by their index; a row out of view is scrolled in first.
  for (int i = 3; i < 12; ++i) {
    auto* row = new CListTextElementUI;
    row->SetFixedHeight(20);
    list->Add(row);
  }
  ASSERT_TRUE(uitest::ClickItem(&wnd, L"list", 0));
  EXPECT_EQ(list->GetCurSel(), 0);
  // Twelve rows of 20 pixels overflow the list, so row 11 is scrolled into view before it is
  // clicked.
  ASSERT_TRUE(uitest::DoubleClickItem(&wnd, L"list", 11));
  EXPECT_EQ(list->GetCurSel(), 11);
  // Index 12 is past the last row, index 11, so no click is made and the call reports failure.
  EXPECT_FALSE(uitest::ClickItem(&wnd, L"list", 12));
}

TEST_F(DuiWindow, LogBoxAppendsAndScrollsToTheEnd) {
  auto* log = wnd.Find<CRichEditUI>(L"log");
  ASSERT_NE(log, nullptr);
  // A 40-pixel-high box is too small for fifty lines, which forces a vertical scroll range.
  log->SetFixedHeight(40);
  uitest::Layout(&wnd);
  for (int i = 0; i < 50; ++i) log->AppendText((L"line " + std::to_wstring(i) + L"\r\n").c_str());
  log->AppendText(L"chunk ");
  log->AppendText(L"joined");
  log->EndDown();
  ProcessGuiEvents(20);
  CDuiString text = log->GetText();
  // The appended "\r\n" line ends come back as single "\n" characters.
  EXPECT_EQ(text.substr(0, 14), L"line 0\nline 1\n");
  EXPECT_EQ(text.substr(text.size() - 12), L"chunk joined");
  EXPECT_GT(log->GetScrollRangeY(), 0);
  EXPECT_EQ(log->GetScrollPosY(), log->GetScrollRangeY());
  log->SetText(L"");
  EXPECT_EQ(log->GetTextLength(), 0);
}

TEST_F(DuiWindow, DpiScaleEnlargesFixedSizes) {
  wnd.GetPaintManager()->SetDPI(150);
  wnd.MoveWindow(0, 0, 600, 450);
  uitest::Layout(&wnd);
  EXPECT_EQ(wnd.Find<CControlUI>(L"fixedbtn")->GetWidth(), 150);
  // A DPI of 150 scales by 1.5: the 100-pixel button becomes 150 and the title's inset of 10
  // becomes 15. The window is moved to 600 by 450, which is 400 by 300 scaled the same way.
  EXPECT_EQ(wnd.Find<CControlUI>(L"title")->GetPos().top, 15);
}

TEST_F(DuiWindow, TabMovesTheFocusAlongTabStops) {
  CPaintManagerUI* pm = wnd.GetPaintManager();
  pm->SetFocus(wnd.Find<CControlUI>(L"fixedbtn"));
  uitest::PressKey(&wnd, VK_TAB);
  // Tab moves on from fixedbtn to the next tab stop, opt1.
  EXPECT_EQ(pm->GetFocus()->GetName(), L"opt1");
  // Space activates the focused button.
  pm->SetFocus(wnd.Find<CControlUI>(L"fixedbtn"));
  uitest::PressKey(&wnd, VK_SPACE);
  EXPECT_EQ(wnd.Count(L"click", L"fixedbtn"), 1);
}

namespace delegates {
int seen = 0;
// Counts every event it is given and returns false, which stops the event before the button acts
// on it.
bool Swallow(void*) {
  ++seen;
  return false;
}
}  // namespace delegates

TEST_F(DuiWindow, EventDelegatesRunFirstAndCanStopTheEvent) {
  auto* btn = wnd.Find<CButtonUI>(L"fixedbtn");
  delegates::seen = 0;
  btn->OnEvent += MakeDelegate(&delegates::Swallow);
  uitest::Click(&wnd, L"fixedbtn");
  EXPECT_GT(delegates::seen, 0);
  EXPECT_EQ(wnd.Count(L"click", L"fixedbtn"), 0);
  // An equal delegate built again removes the one added above, so the next click is notified.
  btn->OnEvent -= MakeDelegate(&delegates::Swallow);
  uitest::Click(&wnd, L"fixedbtn");
  EXPECT_EQ(wnd.Count(L"click", L"fixedbtn"), 1);
}

TEST_F(DuiWindow, AWindowClosedByADoubleClickDoesNotPassItOn) {
  auto* list = wnd.Find<CListUI>(L"list");
  auto* row = new CListTextElementUI;
  row->SetFixedHeight(20);
  list->Add(row);
  wnd.closeOnDoubleClick = true;
  ASSERT_TRUE(uitest::DoubleClickItem(&wnd, L"list", 0));
  EXPECT_FALSE(wnd.IsCreated());
  EXPECT_EQ(list->GetCurSel(), 0);  // the first click still selected the row
  // The window closed on the double click before passing it on, so no itemactivate was sent.
  EXPECT_EQ(wnd.Count(L"itemactivate"), 0);
}

TEST_F(DuiWindow, TimersRunOnTheProgramClock) {
  qm::SetClockSpeed(100);
  CControlUI* root = wnd.GetPaintManager()->GetRoot();
  DWORD start = GetTickCount();
  ASSERT_TRUE(wnd.GetPaintManager()->SetTimer(root, 999, 900));
  // On the sped-up clock, six 900 ms ticks fit inside the real 10-second wait.
  ASSERT_TRUE(ProcessGuiEvents(kWaitRealMs, [&] { return wnd.Count(L"timer", L"root") >= 6; }));
  DWORD elapsed = GetTickCount() - start;
  wnd.GetPaintManager()->KillTimer(root, 999);
  // GetTickCount counts on the same program clock, so at least 6 × 900 = 5400 ms must show as
  // elapsed.
  EXPECT_GE(elapsed, 6u * 900u);
  for (auto& note : wnd.notes) {
    if (note.type == L"timer") {
      EXPECT_EQ(note.wParam, 999u);
    }
  }
  int ticks = wnd.Count(L"timer");
  ProcessGuiEvents(100);
  // Pumping 100 ms more adds no ticks once the timer is killed.
  EXPECT_EQ(wnd.Count(L"timer"), ticks);  // killed: no more ticks
}

TEST_F(DuiWindow, WindowTimersDeliverWmTimer) {
  qm::SetClockSpeed(100);
  ASSERT_TRUE(DuiLib::SetTimer(wnd.GetHWND(), 1799, 900));
  ASSERT_TRUE(ProcessGuiEvents(kWaitRealMs, [&] { return wnd.CountMessages(WM_TIMER) >= 3; }));
  EXPECT_TRUE(DuiLib::KillTimer(wnd.GetHWND(), 1799));
  // The timer is already gone, so a second kill fails.
  EXPECT_FALSE(DuiLib::KillTimer(wnd.GetHWND(), 1799));
}

TEST_F(DuiWindow, MessagesPostedByAWorkerReachHandleMessageOnTheGuiThread) {
  HWND hwnd = wnd.GetHWND();
  DWORD worker = 0;
  qm::StartThread([hwnd] { PostMessage(hwnd, WM_USER + 5, 42, 0); }, &worker);
  ASSERT_TRUE(ProcessGuiEvents(kWaitRealMs, [&] { return wnd.CountMessages(WM_USER + 5) == 1; }));
  // The handler ran on the test's own thread, the GUI thread, not on the worker.
  EXPECT_EQ(wnd.messageThreads.back(), GetCurrentThreadId());
}

TEST_F(DuiWindow, SendMessageFromAWorkerReturnsTheWindowsAnswer) {
  HWND hwnd = wnd.GetHWND();
  std::atomic<LRESULT> answer{0};
  std::atomic<bool> done{false};
  qm::StartThread(
      [hwnd, &answer, &done] {
        // SendMessage blocks the worker until the GUI thread, pumped below, runs the handler, and
        // it returns the handler's result.
        answer = SendMessage(hwnd, WM_USER + 6, 0, 0);
        done = true;
      },
      nullptr);
  ASSERT_TRUE(ProcessGuiEvents(kWaitRealMs, [&] { return done.load(); }));
  EXPECT_EQ(answer.load(), 77);
  EXPECT_EQ(wnd.messageThreads.back(), GetCurrentThreadId());
}

TEST_F(DuiWindow, ModalLoopsNestAndReturnTheirCloseCodes) {
  TestWindow outer(L"test_small.xml");
  outer.Create(wnd.GetHWND(), L"outer", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
  outer.CenterWindow();
  std::vector<std::string> order;
  UINT innerResult = 0;
  // Runs inside outer's modal loop once that loop has started, and opens a second modal loop
  // nested in it.
  uitest::RunLater([&] {
    TestWindow inner(L"test_small.xml");
    inner.Create(outer.GetHWND(), L"inner", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
    // Messages for other windows are still handled while the inner loop runs.
    PostMessage(wnd.GetHWND(), WM_USER + 7, 0, 0);
    uitest::RunLater([&] {
      order.push_back(wnd.CountMessages(WM_USER + 7) == 1 ? "posted handled" : "posted waiting");
      // Fires inside the inner loop 20 ms later. By then the message posted to wnd should already
      // be handled.
      inner.Close(3);
    }, 20);
    innerResult = inner.ShowModal();
    order.push_back("inner");
    outer.Close(5);
  });
  UINT outerResult = outer.ShowModal();
  order.push_back("outer");
  EXPECT_EQ(innerResult, 3u);
  EXPECT_EQ(outerResult, 5u);
  // The inner loop returns first, and its code closes outer, so outer's ShowModal returns after
  // it.
  EXPECT_EQ(order, (std::vector<std::string>{"posted handled", "inner", "outer"}));
  EXPECT_FALSE(outer.IsCreated());
}

TEST_F(DuiWindow, CloseButtonEndsTheModalLoop) {
  TestWindow popup(L"test_small.xml");
  popup.Create(wnd.GetHWND(), L"popup", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
  uitest::RunLater([&] {
    CWindowWnd* found = uitest::WaitForWindow(L"popup");
    ASSERT_EQ(found, &popup);
    // The wParam of WM_CLOSE, 9, becomes the modal loop's result.
    found->SendMessage(WM_CLOSE, 9, 0);
  });
  EXPECT_EQ(popup.ShowModal(), 9u);
}

TEST_F(DuiWindow, MaximiseThenRestoreGivesBackTheExactRectangle) {
  wnd.MoveWindow(37, 41, 400, 300);
  RECT before;
  ASSERT_TRUE(GetWindowRect(wnd.GetHWND(), &before));
  EXPECT_EQ(before, (RECT{37, 41, 437, 341}));
  ASSERT_TRUE(uitest::Click(&wnd, L"maxbtn"));
  ProcessGuiEvents(kWaitRealMs, [&] { return IsZoomed(wnd.GetHWND()) != FALSE; });
  EXPECT_TRUE(IsZoomed(wnd.GetHWND()));
  EXPECT_FALSE(wnd.Find<CControlUI>(L"maxbtn")->IsVisible());
  ASSERT_TRUE(uitest::Click(&wnd, L"restorebtn"));
  ProcessGuiEvents(kWaitRealMs, [&] {
    RECT r;
    GetWindowRect(wnd.GetHWND(), &r);
    // Restoring is waited for until the rectangle matches exactly, not only until the window is no
    // longer maximised.
    return r == before;
  });
  RECT after;
  GetWindowRect(wnd.GetHWND(), &after);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(wnd.Find<CControlUI>(L"maxbtn")->IsVisible());
  // The same by moving to the work area and back.
  RECT work;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  MoveWindow(wnd.GetHWND(), 0, 0, work.right, work.bottom, TRUE);
  // Moving to the full work area and back by hand must also give back the same rectangle.
  MoveWindow(wnd.GetHWND(), before.left, before.top, before.right - before.left, before.bottom - before.top, TRUE);
  GetWindowRect(wnd.GetHWND(), &after);
  EXPECT_EQ(after, before);
}

TEST_F(DuiWindow, AWorkersMessageBoxIsAnsweredOnTheGuiThread) {
  DWORD shownOn = 0;
  std::wstring shownText, shownCaption;
  SetMessageBoxPresenter([&](const std::wstring& text, const std::wstring& caption, UINT type) {
    shownOn = GetCurrentThreadId();
    shownText = text;
    shownCaption = caption;
    // The low four bits select the set of buttons, and a yes/no box is answered No.
    return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
  });
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  qm::StartThread(
      [&] {
        // The worker's MessageBox waits while the box is shown on the GUI thread. The empty
        // caption is replaced by the application's name.
        answer = MessageBox(nullptr, L"Backup NV?", L"", MB_YESNO);
        done = true;
      },
      nullptr);
  ASSERT_TRUE(ProcessGuiEvents(kWaitRealMs, [&] { return done.load(); }));
  EXPECT_EQ(answer.load(), IDNO);
  EXPECT_EQ(shownOn, GetCurrentThreadId());
  EXPECT_EQ(shownText, L"Backup NV?");
  EXPECT_EQ(shownCaption, L"qm_dui_window_test");  // the application's name
  // From the GUI thread itself, at once.
  EXPECT_EQ(MessageBox(nullptr, L"Hi", L"Query", MB_OK), IDOK);
  EXPECT_EQ(shownCaption, L"Query");
}

TEST_F(DuiWindow, TheRealMessageBoxShowsTheTextAndAnswersTheButtonPressed) {
  QString shownTitle, shownText;
  uitest::RunLater([&] {
    // MessageBox runs its own loop, and this callback runs inside it. It waits for the QMessageBox
    // to become the active modal widget before pressing Cancel.
    ProcessGuiEvents(kWaitRealMs, [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; });
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shownTitle = box->windowTitle();
    shownText = box->text();
    box->button(QMessageBox::Cancel)->click();
  }, 10);
  int answer = MessageBox(nullptr, L"Are you sure to erase all partition before update \uFF1F", L"Query",
                          MB_OKCANCEL | MB_ICONWARNING);
  // Cancel on the Qt box maps back to IDCANCEL.
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(shownTitle, QStringLiteral("Query"));
  EXPECT_EQ(shownText, QString::fromWCharArray(L"Are you sure to erase all partition before update \uFF1F"));
}

TEST_F(DuiWindow, FileDialogsGetTheFilterAndSuffixInQtsForm) {
  std::wstring seen, seenSuffix;
  SetFileDialogPresenter([&](const std::wstring& filter, const std::wstring& suffix, std::wstring* chosen) {
    seen = filter;
    seenSuffix = suffix;
    *chosen = L"/tmp/prog_firehose_x.mbn";
    return true;
  });
  std::wstring path;
  ASSERT_TRUE(
      qm::ShowOpenFileDialog(L"Programmer Files (*.mbn;*.elf)|*firehose*.mbn;*firehose*.elf||", L"*.mbn", &path));
  EXPECT_EQ(path, L"/tmp/prog_firehose_x.mbn");
  // The description's own pattern list is replaced by the real patterns, joined by spaces in place
  // of semicolons. The leading "*." is dropped from the default extension.
  EXPECT_EQ(seen, L"Programmer Files (*firehose*.mbn *firehose*.elf)");
  EXPECT_EQ(seenSuffix, L"mbn");
  // A presenter that reports no choice makes the call return false.
  SetFileDialogPresenter([](const std::wstring&, const std::wstring&, std::wstring*) { return false; });
  EXPECT_FALSE(qm::ShowOpenFileDialog(L"NV Backup Files (*.zvak)|*Time*.zvak||", L"*.zvak", &path));
}

TEST_F(DuiWindow, TheRealFileDialogGivesANameTypedWithoutExtensionTheDefaultOne) {
  const std::string dir = qmtest::MakeTempDir();
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir + "prog_firehose_x.mbn") << "programmer";
  // A file with exactly the typed name exists, yet the default extension is still added to the
  // typed name.
  std::ofstream(dir + "prog_firehose_x") << "not this one";
  QString filter;
  uitest::RunLater([&] {
    ProcessGuiEvents(kWaitRealMs, [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; });
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    filter = dialog->selectedNameFilter();
    dialog->setDirectory(QString::fromStdString(dir));
    dialog->selectFile(QStringLiteral("prog_firehose_x"));  // as typed into the name field
    // Accepting runs the dialog's own handling of the typed name, the same as pressing Open would.
    QMetaObject::invokeMethod(dialog, "accept");  // the Open button
  }, 10);
  std::wstring path;
  ASSERT_TRUE(
      qm::ShowOpenFileDialog(L"Programmer Files (*.mbn;*.elf)|*firehose*.mbn;*firehose*.elf||", L"*.mbn", &path));
  EXPECT_EQ(qm::WideToUtf8(path), dir + "prog_firehose_x.mbn");
  EXPECT_EQ(filter, QStringLiteral("Programmer Files (*firehose*.mbn *firehose*.elf)"));
}

TEST(DuiFilters, WindowsDefaultExtensionsBecomeQtSuffixes) {
  EXPECT_EQ(QtSuffixFromWindows(L"*.mbn"), L"mbn");
  // A bare extension without "*." passes through unchanged.
  EXPECT_EQ(QtSuffixFromWindows(L"zvak"), L"zvak");
  EXPECT_EQ(QtSuffixFromWindows(L""), L"");
}

TEST(DuiFilters, WindowsFiltersBecomeQtFilters) {
  struct Row {
    const wchar_t* windows;
    const wchar_t* qt;
  } rows[] = {
      {L"Programmer Files (*.mbn;*.elf)|*firehose*.mbn;*firehose*.elf||",
       L"Programmer Files (*firehose*.mbn *firehose*.elf)"},
      {L"Programmer Files (*.zip)|*diff.zip||", L"Programmer Files (*diff.zip)"},
      {L"Programmer Files(*.mbn;*.elf)|*.mbn;*.elf||", L"Programmer Files (*.mbn *.elf)"},
      {L"Text (*.txt)|*.txt|All (*.*)|*.*||", L"Text (*.txt);;All (*.*)"},
      {L"", L""},
  };
  // A missing space before the parenthesis is added, several filters are joined by ";;", and an
  // empty filter gives an empty one.
  for (auto& row : rows) EXPECT_EQ(QtFilterFromWindows(row.windows), row.qt) << qm::WideToUtf8(row.windows);
}

TEST(DuiHostDialog, ClosesWithCancelAndHostsAChildThatFillsIt) {
  SetUpGui();
  struct Host : CHostDialog {
    TestWindow child{L"test_small.xml"};
    BOOL OnInitDialog() override {
      child.Create(GetHWND(), L"DUIWnd", WS_CHILD | WS_VISIBLE, 0, 0, 200, 600);
      // The hosted window is made to fill the dialog's client area, so the resize below reaches
      // it.
      SetClientWindow(&child);
      SetWindowPos(GetHWND(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
      // Runs 20 ms into the dialog's modal loop, after the 500 by 400 resize has reached the
      // child.
      uitest::RunLater([this] {
        uitest::Layout(&child);
        childRect = child.GetClientRect();
        uitest::PressKey(&child, VK_ESCAPE);
        uitest::PressKey(&child, VK_RETURN);
        ::PostMessage(GetHWND(), WM_CLOSE, 0, 0);
      }, 20);
      return TRUE;
    }
    // The dialog sees the hosted window's keys first and swallows Escape.
    bool PreTranslateMessage(UINT msg, WPARAM wParam, LPARAM) override {
      if (msg == WM_KEYDOWN) seen.push_back(static_cast<UINT>(wParam));
      // Returning true swallows the key. Escape is therefore seen here but never reaches the
      // child, while Return goes on to it.
      return msg == WM_KEYDOWN && wParam == VK_ESCAPE;
    }
    RECT childRect;
    std::vector<UINT> seen;
  } host;
  // Closing the dialog with WM_CLOSE ends its modal loop with IDCANCEL.
  EXPECT_EQ(host.DoModal(), IDCANCEL);
  EXPECT_EQ(host.childRect, (RECT{0, 0, 500, 400}));
  EXPECT_EQ(host.seen, (std::vector<UINT>{VK_ESCAPE, VK_RETURN}));
  EXPECT_EQ(host.child.keys, (std::vector<UINT>{VK_RETURN}));
}

}  // namespace
