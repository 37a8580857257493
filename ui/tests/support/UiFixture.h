// The windowed front end opened for a test: offscreen, skins and settings from the
// build's bin folder, message boxes and file dialogs scripted, synthetic input.
#pragma once
#include "app/QuenmarkDlg.h"
#include "platform/dui/testing/UITestDriver.h"
#include "platform/dui/UIlib.h"
#include "ui/DuiFrameWnd.h"
#include "ui/HostDialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class UiFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Points the device scan at an empty folder (no module present).
  void UseEmptyDeviceRoot();
  // Builds the host and the main window (with its own skin or `skinFile`), shows them
  // and runs the start-up sizing.
  void OpenMainWindow(const std::wstring& skinFile = CDuiFrameWnd::kSkinFile);
  // Closes the front end (the main window first, which ends its loaders).
  void CloseMainWindow();

  CDuiFrameWnd& Frame() { return m_frontEnd->Frame(); }
  CHostDialogWnd& Host() { return m_frontEnd->Host(); }

  // Runs the event loop until `until` holds or `realMs` pass.
  bool Pump(const std::function<bool()>& until, int realMs = 20000);
  void PumpFor(int realMs);

  bool Click(const wchar_t* name) { return DuiLib::uitest::Click(&Frame(), name); }
  DuiLib::CControlUI* Control(const wchar_t* name) { return DuiLib::uitest::FindControl(&Frame(), name); }
  std::wstring Text(const wchar_t* name);
  bool Selected(const wchar_t* name);
  bool Enabled(const wchar_t* name) { return Control(name)->IsEnabled(); }
  bool Visible(const wchar_t* name) { return Control(name)->IsVisible(); }
  bool MouseOn(const wchar_t* name) { return Control(name)->IsMouseEnabled(); }
  // The idle state of a whole-package start: nothing locked.
  bool LooksIdle();

  // Message boxes: every text shown so far; the answer the next ones give (default: the
  // box's default answer).
  std::vector<std::wstring> Boxes();
  // True while every box so far was shown by the GUI thread.
  bool BoxesOnGuiThread() const { return m_boxesOnGui; }
  void ClearBoxes();
  void AnswerBoxesWith(int answer);
  // The next file dialogs choose these paths in order (then they are cancelled);
  // every filter and default suffix asked for is kept (in Qt's forms).
  void ChooseFiles(std::vector<std::wstring> paths);
  std::vector<std::wstring> FileFilters();
  std::vector<std::wstring> FileSuffixes();

  // Picks a port in the chooser as a user does: opens it with "SelectPo", then selects
  // the row whose text contains `part` and confirms it (button or double-click).
  bool ChoosePort(const std::wstring& part, bool byDoubleClick);

  // Runs `fn` from the event loop once a window of that name is open. It polls without
  // blocking, so it also works when the window opens inside a later event (a popup run
  // from a posted message).
  static void WhenOpen(const wchar_t* name, std::function<void(DuiLib::CWindowWnd*)> fn);
  // Calls `fn` from the event loop every few milliseconds while that window is open.
  static void WhileOpen(const wchar_t* name, std::function<void(DuiLib::CWindowWnd*)> fn);
  // Every text given to a label (button, option) of that name from now on, in order, as
  // it is set: a timer's texts are all seen however fast the clock runs.
  static std::shared_ptr<std::vector<std::wstring>> RecordTexts(const wchar_t* name);

  // Grabs the host to PNG under the build's artifacts folder.
  void Grab(const std::string& name);

  std::unique_ptr<CQuenmarkDlg> m_dialog;
  std::unique_ptr<CWindowedFrontEnd> m_frontEnd;
  std::string m_emptyRoot;

private:
  std::mutex m_lock;
  std::vector<std::wstring> m_boxes;
  int m_answer = -1;
  bool m_boxesOnGui = true;
  std::deque<std::wstring> m_files;
  std::vector<std::wstring> m_filters;
  std::vector<std::wstring> m_suffixes;
};

// $QM_BIN_DIR with a trailing '/'.
std::string BinDir();
std::string ArtifactsDir();
