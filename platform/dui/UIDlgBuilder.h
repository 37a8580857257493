// Builds a control tree from an XML skin: the <Window> element's settings, fonts and
// default attributes, then the controls. Tags the library does not know go to the
// callback's CreateControl; a tag that nobody creates is skipped with its children.
#pragma once
#include "platform/dui/UIManager.h"

namespace DuiLib {

class CDialogBuilder {
public:
  // `xml` is XML text (starting with '<') or a file path, absolute or below the
  // resource path. Returns the root control (owned by the caller or the manager), or null.
  CControlUI* Create(LPCTSTR xml, LPCTSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                     CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
  CDuiString GetLastErrorMessage() const { return m_sError; }

  // The library's own control for a tag, or null.
  static CControlUI* CreateStockControl(LPCTSTR pstrClass);

private:
  CDuiString m_sError;
};

}  // namespace DuiLib
