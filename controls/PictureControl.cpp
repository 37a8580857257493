/*
 * Draws the chosen part of the held bitmap into the control's rectangle, clipped to the paint
 * rectangle, at full opacity. With no bitmap, the base background painting runs instead.
 */
#include "controls/PictureControl.h"

using namespace DuiLib;

LPCTSTR UIControlEx::GetClass() const { return L"UIControlEx"; }

LPVOID UIControlEx::GetInterface(LPCTSTR pstrName) {
  if (EqualsNoCase(pstrName, L"ControlEx")) return this;
  return CControlUI::GetInterface(pstrName);
}

void UIControlEx::SetBitmap(HBITMAP hBitmap, const RECT& rcPart) {
  m_hBitmap.reset(hBitmap);
  m_rcBmpPart = rcPart;
  Invalidate();
}

void UIControlEx::PaintBkImage(HDC hDC) {
  if (!m_hBitmap) {
    CControlUI::PaintBkImage(hDC);
    return;
  }
  bool layered = m_pManager && m_pManager->IsLayered();
  CRenderEngine::DrawImage(hDC, m_hBitmap.get(), m_rcItem, m_rcPaint, m_rcBmpPart, RECT{}, layered, 255, false,
                           false, false);
}
