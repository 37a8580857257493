// The skin builder on any skin file: once on its own, and once on the road of a window
// (built while the window is created, attached, laid out and destroyed), offscreen.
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
  const std::string text(reinterpret_cast<const char*>(data), size);
  qmfuzz::WriteInput("skin.xml", data, size);

  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(builder.Create(L"skin.xml"));
  qmfuzz::Check(root != nullptr || !builder.GetLastErrorMessage().empty(), "skin refused without a reason");
  root.reset();

  SkinWindow window;
  window.Create(nullptr, L"skin", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
  if (window.IsCreated()) {
    uitest::Layout(&window);
    window.DestroyWindow();
  }
  return 0;
}
