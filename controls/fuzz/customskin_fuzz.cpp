// Skins of custom controls on the main window's road: the skin builder hands every tag it
// does not know to the control factory; the window, held at a fixed size, is laid out and
// painted, then the pointer, the wheel and keys go over each control it shows, offscreen.
#include "controls/ControlFactory.h"
#include "platform/core/Text.h"
#include "platform/dui/testing/UITestDriver.h"
#include "platform/dui/UIlib.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace DuiLib;

namespace {

// Bounds that keep one input quick: the window's size, the input's and the controls visited.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr std::size_t kMaxInputBytes = 32 * 1024;
constexpr std::size_t kMaxTargets = 64;
// Keys pressed after each click, for whatever took the focus (an edit, a list, a button).
constexpr UINT kKeys[] = {VK_UP, VK_DOWN, VK_RIGHT, VK_LEFT, VK_PRIOR, VK_NEXT, VK_HOME, VK_END,
                          VK_BACK, VK_DELETE, VK_SPACE, VK_TAB, VK_RETURN, VK_ESCAPE};

class CustomSkinWindow : public WindowImplBase {
public:
  LPCTSTR GetWindowClassName() const override { return L"CustomSkinFuzzWindow"; }
  CDuiString GetSkinFolder() override { return L""; }
  CDuiString GetSkinFile() override { return L"skin.xml"; }
  // As the main window does.
  CControlUI* CreateControl(LPCTSTR pstrClass) override { return CreateCustomControl(pstrClass); }
};

// The visible controls' rectangles inside the window, depth first, at most kMaxTargets.
void CollectTargets(CControlUI* control, std::vector<RECT>* out) {
  if (!control || !control->IsVisible() || out->size() >= kMaxTargets) return;
  RECT rc = control->GetPos();
  rc = RECT{std::max(rc.left, 0), std::max(rc.top, 0), std::min(rc.right, kWidth),
            std::min(rc.bottom, kHeight)};
  if (rc.left < rc.right && rc.top < rc.bottom) out->push_back(rc);
  auto* container = static_cast<IContainerUI*>(control->GetInterface(L"IContainer"));
  for (int i = 0; container && i < container->GetCount() && out->size() < kMaxTargets; ++i)
    CollectTargets(container->GetItemAt(i), out);
}

POINT Inside(int x, int y) { return POINT{std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1)}; }

// Moves, clicks, the wheel both ways, a double click, keys, and drags out of and into the
// bottom-right corner (where the separators' handles are).
void DriveOver(CustomSkinWindow* window, const RECT& rc) {
  const POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  const POINT corner = Inside(rc.right - 2, rc.bottom - 2);
  uitest::MoveMouse(window, centre);
  uitest::ClickAt(window, centre);
  for (UINT key : kKeys) {
    if (!window->IsCreated()) return;
    uitest::PressKey(window, key);
  }
  uitest::TypeText(window, L"-7a");
  uitest::WheelAt(window, centre, 1);
  uitest::WheelAt(window, centre, -2);
  uitest::DoubleClickAt(window, centre);
  uitest::Drag(window, corner, Inside(corner.x + 20, corner.y + 20), 3);
  uitest::Drag(window, corner, Inside(corner.x - 30, corner.y - 30), 3);
  uitest::MoveMouse(window, Inside(rc.right + 1, rc.bottom + 1));
  uitest::Layout(window);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!uitest::StartOffscreen(qm::Utf8ToWide(qmfuzz::ScratchDir().string()))) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInputBytes) return 0;
  qmfuzz::WriteInput("skin.xml", data, size);

  CustomSkinWindow window;
  window.Create(nullptr, L"customskin", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
  if (!window.IsCreated()) return 0;
  // The skin's own size, limits and scale give way to the fixed size.
  CPaintManagerUI* pm = window.GetPaintManager();
  pm->SetDPI(100);
  pm->SetMinInfo(0, 0);
  pm->SetMaxInfo(kWidth, kHeight);
  window.ResizeClient(kWidth, kHeight);
  uitest::Layout(&window);
  uitest::WaitUntilActive(&window, 2000);
  uitest::PixelAt(&window, POINT{0, 0});

  std::vector<RECT> targets;
  CollectTargets(pm->GetRoot(), &targets);
  for (const RECT& rc : targets) {
    if (!window.IsCreated()) break;
    DriveOver(&window, rc);
  }
  if (window.IsCreated()) {
    uitest::PixelAt(&window, POINT{0, 0});
    window.DestroyWindow();
  }
  return 0;
}
