// UIControlEx: a plain control that paints part of a bitmap of its own as its background
// (the picture of a picture card); without one it shows its skin's background image.
#pragma once
#include "platform/dui/UIlib.h"

class UIControlEx : public DuiLib::CControlUI {
public:
  DuiLib::LPCTSTR GetClass() const override;
  DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;
  void PaintBkImage(DuiLib::HDC hDC) override;

  // Takes a bitmap made for the caller (CRenderEngine::CreateBitmap or LoadOwnedBitmap)
  // and the part of it to draw: the control frees it when it is replaced and when the
  // control is destroyed.
  void SetBitmap(DuiLib::HBITMAP hBitmap, const DuiLib::RECT& rcPart);
  DuiLib::HBITMAP GetBitmap() const { return m_hBitmap.get(); }
  DuiLib::RECT GetBitmapPart() const { return m_rcBmpPart; }

private:
  DuiLib::COwnedBitmap m_hBitmap;
  DuiLib::RECT m_rcBmpPart;
};
