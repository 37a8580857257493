// The native line edit (on the paint window and in a child window of its own), the
// keyboard focus it holds, and windows that delete themselves when they are gone.
#include "platform/dui/NativeEdit.h"
#include "platform/dui/tests/TestWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <algorithm>

using namespace duitest;

namespace {

constexpr int kWaitRealMs = 10000;

class ChildWindow : public CWindowWnd {
public:
  LPCTSTR GetWindowClassName() const override { return L"DuiTestChild"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    seen.push_back(uMsg);
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  void OnFinalMessage(HWND) override {
    if (finals) ++*finals;
  }
  std::vector<UINT> seen;
  int* finals = nullptr;
};

// Deletes itself when its window is gone, and counts messages after the base handling.
class SelfDeletingWindow : public CWindowWnd {
public:
  explicit SelfDeletingWindow(int* finals) : m_finals(finals) {}
  LPCTSTR GetWindowClassName() const override { return L"DuiTestSelfDeleting"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    LRESULT r = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    ++m_handled;
    return r;
  }
  void OnFinalMessage(HWND) override {
    ++*m_finals;
    delete this;
  }

private:
  int* m_finals;
  int m_handled = 0;
};

class DuiNativeEdit : public ::testing::Test {
protected:
  void SetUp() override {
    SetUpGui();
    wnd.Create(nullptr, L"main", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
    ASSERT_TRUE(wnd.IsCreated());
    uitest::Layout(&wnd);
    // Keyboard focus needs the window active.
    uitest::WaitUntilActive(&wnd, kWaitRealMs);
  }
  TestWindow wnd;
};

TEST_F(DuiNativeEdit, ChangingTheFocusControlTakesTheKeyboardFromANativeEdit) {
  CPaintManagerUI* pm = wnd.GetPaintManager();
  for (LPCTSTR next : {static_cast<LPCTSTR>(nullptr), L"opt1"}) {
    SCOPED_TRACE(next ? next : L"no control");
    pm->SetFocus(wnd.Find<CControlUI>(L"fixedbtn"));
    bool lost = false;
    CNativeEdit::Handlers h;
    h.onFocusLost = [&] { lost = true; };
    CNativeEdit native(pm, h);
    native.SetRect(RECT{10, 40, 150, 64});
    native.Show(true);
    native.Focus();
    ASSERT_TRUE(native.HasFocus());
    pm->SetFocus(next ? wnd.Find<CControlUI>(next) : nullptr);
    EXPECT_FALSE(native.HasFocus());
    ProcessGuiEvents(kWaitRealMs, [&] { return lost; });
    EXPECT_TRUE(lost);
  }
}

TEST_F(DuiNativeEdit, TextSetWithNotificationReportsAChangeAndPlainTextDoesNot) {
  int changes = 0;
  CNativeEdit::Handlers h;
  h.onTextChanged = [&] { ++changes; };
  CNativeEdit native(wnd.GetPaintManager(), h);
  native.SetText(L"12");
  EXPECT_EQ(changes, 0);
  native.SetTextAndNotify(L"13");
  EXPECT_EQ(changes, 1);
  native.SetTextAndNotify(L"13");  // as a native edit's window text: a change even when equal
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(native.GetText(), L"13");
}

TEST_F(DuiNativeEdit, AnEditInAWindowOfItsOwnFillsItAndKeepsTheKeysItIsLeft) {
  ChildWindow child;
  child.Create(wnd, nullptr, WS_CHILD | WS_VISIBLE, 0, 20, 40, 120, 24);
  ASSERT_TRUE(child.IsCreated());
  std::vector<UINT> down;
  CNativeEdit::Handlers h;
  h.onKeyDown = [&](UINT vk) {
    down.push_back(vk);
    return vk == VK_UP;  // consumed: the edit never sees it
  };
  CNativeEdit native(&child, wnd.GetPaintManager(), h);
  native.Show(true);
  native.Focus();
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->geometry(), QRect(0, 0, 120, 24));
  child.MoveWindow(20, 40, 200, 30);
  EXPECT_EQ(edit->geometry(), QRect(0, 0, 200, 30));

  uitest::TypeText(&wnd, L"ab");
  uitest::PressKey(&wnd, VK_HOME);
  uitest::PressKey(&wnd, VK_ESCAPE);
  uitest::PressKey(&wnd, VK_UP);
  EXPECT_EQ(native.GetText(), L"ab");
  EXPECT_EQ(native.GetCaretPos(), 0);  // Home reached the edit
  EXPECT_EQ(down, (std::vector<UINT>{'A', 'B', VK_HOME, VK_ESCAPE, VK_UP}));
  // Nothing the edit ignores (Escape) goes on to the windows around it.
  EXPECT_EQ(std::count(child.seen.begin(), child.seen.end(), WM_KEYDOWN), 0);
  EXPECT_EQ(std::count(wnd.keys.begin(), wnd.keys.end(), VK_ESCAPE), 0);
}

TEST_F(DuiNativeEdit, AWindowMayDeleteItselfWhenItsWindowIsGone) {
  int finals = 0;
  auto* closing = new SelfDeletingWindow(&finals);
  closing->Create(wnd, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 50, 20);
  ASSERT_TRUE(closing->IsCreated());
  closing->PostMessage(WM_CLOSE);
  ProcessGuiEvents(kWaitRealMs, [&] { return finals == 1; });
  EXPECT_EQ(finals, 1);

  // A window that is itself destroyed before its final message gets none.
  int stackFinals = 0;
  {
    ChildWindow gone;
    gone.finals = &stackFinals;
    gone.Create(wnd, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 50, 20);
    gone.DestroyWindow();
    EXPECT_FALSE(gone.IsCreated());
  }
  ProcessGuiEvents(50);
  EXPECT_EQ(stackFinals, 0);
}

}  // namespace
