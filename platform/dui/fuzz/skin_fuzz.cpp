// The skin builder on any skin file: once on its own, and once on the road of a window:
// built while the window is created, held at a fixed size, laid out and painted, then
// the pointer, the wheel and keys go over each control it shows, offscreen.
#include "platform/dui/testing/UITestDriver.h"
#include "platform/dui/UIlib.h"
#include "platform/core/Text.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace DuiLib;

namespace {

// Bounds that keep one input quick: the window's size and the controls visited.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr std::size_t kMaxTargets = 64;

class SkinWindow : public WindowImplBase {
public:
  LPCTSTR GetWindowClassName() const override { return L"SkinFuzzWindow"; }
  CDuiString GetSkinFolder() override { return L""; }
  CDuiString GetSkinFile() override { return L"skin.xml"; }
  // One unknown tag is the application's own, as the tool's windows have some.
  CControlUI* CreateControl(LPCTSTR pstrClass) override {
    return EqualsNoCase(pstrClass, L"Custom") ? new CLabelUI : nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!uitest::StartOffscreen(qm::Utf8ToWide(qmfuzz::ScratchDir().string()))) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::WriteInput("skin.xml", data, size);

  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(builder.Create(L"skin.xml"));
  qmfuzz::Check(root != nullptr || !builder.GetLastErrorMessage().empty(), "skin refused without a reason");
  root.reset();

  SkinWindow window;
  uitest::ExerciseWindow(&window, kWidth, kHeight, kMaxTargets);
  return 0;
}
