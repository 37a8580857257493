/*
 * Checks a skin against a window's list of named controls, either through any lookup function or
 * by building the window's skin file and searching the resulting tree.
 */
#include "ui/SkinCheck.h"

#include "platform/dui/UIDlgBuilder.h"

#include <memory>

using namespace DuiLib;

std::wstring CheckRequiredControls(const std::wstring& skinPath, const std::vector<RequiredControl>& required,
                                   const std::function<CControlUI*(const wchar_t*)>& find) {
  // Stops at the first missing or wrongly typed control, so at most one fault is reported.
  for (const RequiredControl& r : required) {
    CControlUI* control = find(r.name);
    if (!control)
      return L"its skin " + skinPath + L" has no control named \"" + r.name + L"\" (expected: " + r.kind + L")";
    if (!r.is(control))
      return L"its skin " + skinPath + L" has \"" + r.name + L"\" as a " + control->GetClass() + L" (expected: " +
             r.kind + L")";
  }
  return L"";
}

namespace {

CControlUI* NamedIn(CControlUI* control, LPVOID name) {
  return control->GetName() == static_cast<const wchar_t*>(name) ? control : nullptr;
}

}  // namespace

std::wstring CheckSkinOf(WindowImplBase& window, const std::vector<RequiredControl>& required) {
  const std::wstring path = window.GetSkinPath();
  CDialogBuilder builder;
  // The window is passed to the builder so its own CreateControl is used, and the unique_ptr
  // deletes the built tree once the check is done.
  std::unique_ptr<CControlUI> root(builder.Create(path.c_str(), nullptr, &window));
  if (!root) return L"its skin " + path + L" cannot be loaded (" + builder.GetLastErrorMessage() + L")";
  return CheckRequiredControls(path, required, [&](const wchar_t* name) {
    return root->FindControl(NamedIn, const_cast<wchar_t*>(name), UIFIND_ALL);
  });
}
