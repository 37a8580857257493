/*
 * Creates the frameless host window and the main window as its child, checks the main window's
 * skins, runs the host's modal loop, and tears both down in a fixed order. RunWindowedFrontEnd
 * wraps this between InitGuiThread and ShutdownGuiThread. It turns any refusal into a stderr
 * message and EXIT_REFUSED.
 */
#include "app/QuenmarkDlg.h"
#include "ui/HostDialog.h"

#include "platform/core/Text.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

using namespace DuiLib;

CWindowedFrontEnd::CWindowedFrontEnd(CQuenmarkDlg& dialog, std::wstring skinFile)
    : m_dialog(dialog), m_host(dialog), m_frame(std::make_unique<CDuiFrameWnd>(std::move(skinFile))) {}

CWindowedFrontEnd::~CWindowedFrontEnd() {
  // Detached first so the host holds no pointer to the main window once that window is destroyed.
  m_host.SetChild(nullptr);
  if (m_frame->IsCreated()) m_frame->DestroyWindow();
  m_frame.reset();
  if (m_host.IsCreated()) m_host.DestroyWindow();
}

bool CWindowedFrontEnd::Open() {
  // Skins and other resources are then resolved from the executable's folder.
  CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath().c_str());
  m_host.Create(nullptr, L"Quenmark", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0, HOST_START_WIDTH,
                HOST_START_HEIGHT);
  // The handles are known before the window is built, so its start-up can use them.
  m_frame->m_hHostWnd = m_host.GetHWND();
  m_frame->m_hSelfWnd = m_frame->GetHWND();
  m_frame->Create(m_host.GetHWND(), L"DUIWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0,
                  200, 600);
  m_host.SetChild(m_frame.get());
  // A missing root means the skin did not load at all; otherwise the frame's own check of required
  // controls decides.
  if (!m_frame->GetPaintManager()->GetRoot())
    m_refusal = L"its skin " + m_frame->GetSkinPath() + L" cannot be loaded";
  else m_refusal = m_frame->SkinRefusal();
  return m_refusal.empty();
}

void CWindowedFrontEnd::Run() {
  if (!m_dialog.IsClosed()) m_host.ShowModal();
}

namespace {

constexpr const char* kUseTheConsole = " Start the program with options (for example -h) to use the console.\n";

// Qt cannot go on without its display: the refusal, and the end.
[[noreturn]] void RefuseUnreachableDisplay(const std::string& reason) {
  std::fprintf(stderr, "The window is not available: the display cannot be reached (%s).%s", reason.c_str(),
               kUseTheConsole);
  // Flushed by hand because _Exit below skips atexit handlers and normal stream cleanup.
  std::fflush(stderr);
  std::_Exit(EXIT_REFUSED);
}

}  // namespace

int RunWindowedFrontEnd(CQuenmarkDlg& dialog) {
  if (!InitGuiThread(0, nullptr, &RefuseUnreachableDisplay)) {
    std::fprintf(stderr, "The window is not available: there is no display to show it on.%s", kUseTheConsole);
    return EXIT_REFUSED;
  }
  dialog.WatchPortArrivals();
  std::wstring refusal;
  {
    CWindowedFrontEnd frontEnd(dialog);
    if (frontEnd.Open()) frontEnd.Run();
    refusal = frontEnd.Refusal();
  }
  ShutdownGuiThread();
  if (!refusal.empty()) {
    std::fprintf(stderr, "The window is not available: %s.\n", qm::WideToUtf8(refusal).c_str());
    return EXIT_REFUSED;
  }
  return EXIT_DONE;
}
