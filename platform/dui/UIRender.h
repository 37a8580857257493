// The render engine: colours, borders, rounded rectangles, images described in the
// skin's form (nine-patch by their corners) and text with alignment and ellipsis.
#pragma once
#include "platform/dui/UIDefs.h"

#include <memory>

namespace DuiLib {

// A font of the skin. Its size is the pixel height before the DPI scale.
struct TFontInfo {
  CDuiString sFontName;
  int iSize = 12;
  bool bBold = false;
  bool bUnderline = false;
  bool bItalic = false;
};

class CRenderEngine {
public:
  static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
  static void DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, int nSteps);
  static void DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor);
  static void DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor);
  static void DrawRoundRect(HDC hDC, const RECT& rc, int width, int height, int nSize, DWORD dwPenColor);
  static void DrawRoundColor(HDC hDC, const RECT& rc, int width, int height, DWORD dwColor);
  // Text in `rc` with the DT_* style. With DT_CALCRECT nothing is drawn and `rc` receives
  // the needed size (its left and top kept). `iFont` -1 is the window's default font.
  static void DrawText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor,
                       int iFont, UINT uStyle);
  // The library shows no markup: the text is drawn as plain text.
  static void DrawHtmlText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor,
                           RECT* pLinks, CDuiString* sLinks, int& nLinkRects, int iFont, UINT uStyle);
  // Draws an image description inside rcItem, clipped to rcPaint. `pStrModify` may
  // override parts of it (e.g. "source='0,0,10,10'"). False when the image is missing.
  static bool DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                              LPCTSTR pStrImage, LPCTSTR pStrModify = nullptr);
  // Draws part rcBmpPart of a bitmap into rc, nine-patch by rcCorners.
  static void DrawImage(HDC hDC, HBITMAP hBitmap, const RECT& rc, const RECT& rcPaint, const RECT& rcBmpPart,
                        const RECT& rcCorners, bool bAlpha, unsigned char uFade = 255, bool hole = false,
                        bool xtiled = false, bool ytiled = false);
  // Loads an image file (relative names below the resource path); null when it is missing.
  // The bitmap is shared and stays with the library.
  static HBITMAP LoadImage(LPCTSTR bitmap);
  // Bitmaps owned by the caller, who frees them with DeleteBitmap (or holds them in a
  // COwnedBitmap): from `cx` x `cy` ARGB pixels, row by row, or a copy of an image
  // file named as for LoadImage. Null for an empty size, no pixels or a missing file.
  static HBITMAP CreateBitmap(int cx, int cy, const DWORD* pArgbPixels);
  static HBITMAP LoadOwnedBitmap(LPCTSTR bitmap);
  // Frees an owned bitmap; null and the shared bitmaps of LoadImage are left alone.
  static void DeleteBitmap(HBITMAP hBitmap);
  static SIZE GetImageSize(HBITMAP hBitmap);
  // Size of a text in a font, single line.
  static SIZE GetTextSize(HDC hDC, CPaintManagerUI* pManager, LPCTSTR pstrText, int iFont, UINT uStyle);
};

// While it lives, drawing on the context stays inside the rectangle (and any clip already set).
class CRenderClip {
public:
  CRenderClip(HDC hDC, const RECT& rc);
  ~CRenderClip();
  CRenderClip(const CRenderClip&) = delete;
  CRenderClip& operator=(const CRenderClip&) = delete;

private:
  HDC m_hDC;
};

struct CBitmapDeleter {
  void operator()(HBITMAP hBitmap) const { CRenderEngine::DeleteBitmap(hBitmap); }
};
// A bitmap freed with its holder.
using COwnedBitmap = std::unique_ptr<TImageInfo, CBitmapDeleter>;

}  // namespace DuiLib
