// The controls a window looks up by name, and the check that a skin holds them: a skin
// without one, or with one of another kind, would leave the window a null or a wrongly
// typed pointer, so the main window refuses it when it starts.
#pragma once
#include "platform/dui/UIWindow.h"

#include <functional>
#include <string>
#include <vector>

struct RequiredControl {
  const wchar_t* name;
  const wchar_t* kind;                       // what the skin must give, e.g. "Progress"
  bool (*is)(DuiLib::CControlUI* control);  // whether a control is of that kind
};

template <class T>
bool IsControlOf(DuiLib::CControlUI* control) {
  return dynamic_cast<T*>(control) != nullptr;
}

// "" when `find` gives each required control with its kind; otherwise what is wrong with
// the first that does not, naming the skin.
std::wstring CheckRequiredControls(const std::wstring& skinPath, const std::vector<RequiredControl>& required,
                                   const std::function<DuiLib::CControlUI*(const wchar_t*)>& find);

// Builds the window's skin file as the window would (its factory included) and checks it;
// a skin that cannot be built is refused as well.
std::wstring CheckSkinOf(DuiLib::WindowImplBase& window, const std::vector<RequiredControl>& required);
