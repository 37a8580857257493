// Builds a control tree from an XML skin: the <Window> element's settings, fonts and
// default attributes, then the controls. Tags the library does not know go to the
// callback's CreateControl; a tag that nobody creates is skipped with its children.
#pragma once
#include "platform/dui/UIManager.h"

#include <cstddef>

namespace DuiLib {

// Real skins nest a dozen levels and hold a few hundred elements; past these bounds a
// skin is refused rather than risk the stack of the parser and of the control tree. The
// element bound also holds for the controls built, counting every part a tag builds.
constexpr int SKIN_NESTING_MAX_LEVELS = 100;
constexpr std::size_t SKIN_ELEMENTS_MAX = 10000;

class CDialogBuilder {
public:
  // `xml` is XML text (starting with '<') or a file path, absolute or below the
  // resource path. Returns the root control (owned by the caller or the manager), or null
  // with the reason in GetLastErrorMessage(). Without a parent only the first top-level
  // control is kept; with one, every control joins it or is freed.
  CControlUI* Create(LPCTSTR xml, LPCTSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                     CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
  CDuiString GetLastErrorMessage() const { return m_sError; }

  // The library's own control for a tag, or null.
  static CControlUI* CreateStockControl(LPCTSTR pstrClass);

private:
  CDuiString m_sError;
};

}  // namespace DuiLib
