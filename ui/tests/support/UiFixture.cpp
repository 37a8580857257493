/*
 * Runs the windowed front end for UI tests with the build's bin folder as resource and executable
 * root, and scripts the message boxes and file dialogs. SetUp installs presenters that record each
 * request under m_lock and answer from scripted state; the accessors below read that state under
 * the same lock. OpenMainWindow must come before any control lookup, since Frame and Host go
 * through the front end. WhenOpen and WhileOpen poll by re-posting themselves through RunLater
 * rather than blocking the loop.
 */
#include "ui/tests/support/UiFixture.h"

#include "device/ComThreadProcess.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "tests/support/Artifacts.h"
#include "tests/support/TempDir.h"
#include "platform/core/Threads.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace DuiLib;

// Falls back to the working folder when unset, and always ends in '/': "." becomes "./".
std::string BinDir() {
  const char* dir = std::getenv("QM_BIN_DIR");
  std::string out = dir ? dir : ".";
  if (out.back() != '/') out += '/';
  return out;
}

std::string ArtifactsDir() { return qmtest::ArtifactsDir(BinDir()); }

void UiFixture::SetUp() {
  ASSERT_TRUE(InitGuiThread()) << "no display for the windows (QT_QPA_PLATFORM=offscreen?)";
  qm::SetExecutableDirForTests(BinDir());
  CPaintManagerUI::SetResourcePath(qm::Utf8ToWide(BinDir()).c_str());
  // The presenter may run on any thread, hence the lock; once a box comes from another thread
  // m_boxesOnGui stays false. An m_answer of -1 means unscripted, so the box's own default answer
  // is returned.
  SetMessageBoxPresenter([this](const std::wstring& text, const std::wstring&, UINT type) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_boxes.push_back(text);
    m_boxesOnGui = m_boxesOnGui && IsGuiThread();
    return m_answer >= 0 ? m_answer : qm::DefaultAnswer(type);
  });
  // Every call records its filter and suffix, even when no file is queued; queued paths are handed
  // out front first, and an empty queue returns false as a cancelled dialog.
  SetFileDialogPresenter([this](const std::wstring& filter, const std::wstring& suffix, std::wstring* chosen) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_filters.push_back(filter);
    m_suffixes.push_back(suffix);
    if (m_files.empty()) return false;
    *chosen = m_files.front();
    m_files.pop_front();
    return true;
  });
}

// The presenters and observer capture this fixture, so they are replaced by empty functions before
// it goes away; the temp root exists only if UseEmptyDeviceRoot ran.
void UiFixture::TearDown() {
  CloseMainWindow();
  SetLabelTextObserver({});
  SetMessageBoxPresenter({});
  SetFileDialogPresenter({});
  if (!m_emptyRoot.empty()) std::filesystem::remove_all(m_emptyRoot);
}

void UiFixture::UseEmptyDeviceRoot() {
  m_emptyRoot = qmtest::MakeTempDir("qm-ui-root");
  std::filesystem::create_directories(m_emptyRoot);
  setenv("QUENMARK_DEVICE_ROOT", m_emptyRoot.c_str(), 1);
}

void UiFixture::OpenMainWindow(const std::wstring& skinFile) {
  m_dialog = std::make_unique<CQuenmarkDlg>(std::vector<std::string>{});
  m_dialog->WatchPortArrivals();  // as the windowed front end starts
  m_frontEnd = std::make_unique<CWindowedFrontEnd>(*m_dialog, skinFile);
  m_frontEnd->Open();
  Host().ShowWindow(true, true);
  // The start-up timer gives the host the skin's size.
  const int width = Frame().GetPaintManager()->GetInitSize().cx;
  // Fails the test if the host has not reached the skin's initial width within 10 s.
  ASSERT_TRUE(Pump([&] { return RectWidth(Host().GetWindowRect()) == width; }, 10000));
  uitest::Layout(&Frame());
}

void UiFixture::CloseMainWindow() {
  // The last posts of a run that just ended reach the window, which frees their texts:
  // a window that goes first leaves them in the queue, lost.
  Pump([] { return !PeekMessage(nullptr, nullptr, 0, 0, PM_NOREMOVE); }, 5000);
  // The front end is built on a reference to *m_dialog, so it is released first.
  m_frontEnd.reset();
  m_dialog.reset();
}

bool UiFixture::Pump(const std::function<bool()>& until, int realMs) { return ProcessGuiEvents(realMs, until); }

void UiFixture::PumpFor(int realMs) { ProcessGuiEvents(realMs); }

std::wstring UiFixture::Text(const wchar_t* name) { return Control(name)->GetText(); }

bool UiFixture::Selected(const wchar_t* name) {
  // Controls that are not options give no interface and read as unselected.
  auto* option = static_cast<COptionUI*>(Control(name)->GetInterface(L"Option"));
  return option && option->IsSelected();
}

bool UiFixture::LooksIdle() {
  return Enabled(L"DownLoadBt") && Enabled(L"BrowseFileBT") && Enabled(L"Manual_CKB") &&
         MouseOn(L"radio1") && MouseOn(L"radio2") && MouseOn(L"Plat_Qualcomm");
}

std::vector<std::wstring> UiFixture::Boxes() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_boxes;
}

void UiFixture::ClearBoxes() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_boxes.clear();
}

void UiFixture::AnswerBoxesWith(int answer) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_answer = answer;
}

void UiFixture::ChooseFiles(std::vector<std::wstring> paths) {
  std::lock_guard<std::mutex> lock(m_lock);
  // Replaces any paths still queued from earlier calls.
  m_files.assign(paths.begin(), paths.end());
}

std::vector<std::wstring> UiFixture::FileFilters() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_filters;
}

std::vector<std::wstring> UiFixture::FileSuffixes() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_suffixes;
}

bool UiFixture::ChoosePort(const std::wstring& part, bool byDoubleClick) {
  // Shared so the callback, which may run after this frame's locals, can still report the pick; it
  // stays false when no row matches or the click fails.
  auto picked = std::make_shared<bool>(false);
  // The chooser runs a nested loop inside the click: it is driven from that loop.
  WhenOpen(L"pownd", [picked, part, byDoubleClick](CWindowWnd* chooser) {
    uitest::Layout(chooser);
    std::filesystem::create_directories(ArtifactsDir());
    uitest::GrabToPng(chooser, ArtifactsDir() + "port_chooser.png");
    auto* list = static_cast<CListUI*>(uitest::FindControl(chooser, L"SelectPo_List"));
    for (int i = 0; list && i < list->GetCount(); ++i) {
      CControlUI* row = list->GetItemAt(i);
      // The first row whose text contains part is used; later matches are ignored.
      if (row->GetText().find(part) == std::wstring::npos) continue;
      const RECT rc = row->GetPos();
      const POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
      if (byDoubleClick) {
        *picked = uitest::DoubleClickAt(chooser, centre);
      } else {
        *picked = uitest::ClickAt(chooser, centre) && uitest::Click(chooser, L"ComPortConfirm");
      }
      return;
    }
    // No matching row: the chooser is closed so the nested loop inside Click returns.
    uitest::Click(chooser, L"closebtn");
  });
  if (!Click(L"SelectPo")) return false;
  return *picked;
}

void UiFixture::WhenOpen(const wchar_t* name, std::function<void(CWindowWnd*)> fn) {
  const std::wstring wanted = name;
  uitest::RunLater([wanted, fn] {
    CWindowWnd* window = uitest::FindWindow(wanted.c_str());
    if (window && window->IsVisibleOnScreen()) {
      fn(window);
    } else {
      // Not yet visible: the same check is posted again, 2 later, until the window shows.
      WhenOpen(wanted.c_str(), fn);
    }
  }, 2);
}

std::shared_ptr<std::vector<std::wstring>> UiFixture::RecordTexts(const wchar_t* name) {
  auto texts = std::make_shared<std::vector<std::wstring>>();
  // Replaces any earlier observer, so only the last name asked for is recorded; the vector is
  // shared and outlives this call.
  SetLabelTextObserver([texts, wanted = std::wstring(name)](CLabelUI* label) {
    if (std::wstring(label->GetName()) == wanted) texts->push_back(std::wstring(label->GetText()));
  });
  return texts;
}

void UiFixture::WhileOpen(const wchar_t* name, std::function<void(CWindowWnd*)> fn) {
  const std::wstring wanted = name;
  WhenOpen(name, [wanted, fn](CWindowWnd* window) {
    // fn runs once on opening, then again on each step until the window can no longer be found.
    fn(window);
    std::function<void()> again;
    auto step = std::make_shared<std::function<void()>>();
    *step = [wanted, fn, step] {
      CWindowWnd* w = uitest::FindWindow(wanted.c_str());
      if (!w) {
        *step = nullptr;  // ends the chain (and its self-reference)
        return;
      }
      fn(w);
      uitest::RunLater(*step, 2);
    };
    uitest::RunLater(*step, 2);
  });
}

void UiFixture::Grab(const std::string& name) {
  std::filesystem::create_directories(ArtifactsDir());
  uitest::GrabToPng(&Host(), ArtifactsDir() + name);
}
