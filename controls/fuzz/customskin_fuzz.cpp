// Skins of custom controls on the main window's road: the skin builder hands every tag it
// does not know to the control factory; the window, held at a fixed size, is laid out and
// painted, then the pointer, the wheel and keys go over each control it shows, offscreen.
#include "controls/ControlFactory.h"
#include "platform/core/Text.h"
#include "platform/dui/testing/UITestDriver.h"
#include "platform/dui/UIlib.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace DuiLib;

namespace {

// Bounds that keep one input quick: the window's size and the controls visited. The
// loader's limits on elements and nesting bound the rest.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr std::size_t kMaxTargets = 64;

class CustomSkinWindow : public WindowImplBase {
public:
  LPCTSTR GetWindowClassName() const override { return L"CustomSkinFuzzWindow"; }
  CDuiString GetSkinFolder() override { return L""; }
  CDuiString GetSkinFile() override { return L"skin.xml"; }
  // As the main window does.
  CControlUI* CreateControl(LPCTSTR pstrClass) override { return CreateCustomControl(pstrClass); }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!uitest::StartOffscreen(qm::Utf8ToWide(qmfuzz::ScratchDir().string()))) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::WriteInput("skin.xml", data, size);

  CustomSkinWindow window;
  uitest::ExerciseWindow(&window, kWidth, kHeight, kMaxTargets);
  return 0;
}
