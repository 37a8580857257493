/*
 * Draws fills, borders, rounded shapes, text and images on a Qt painter, which each call reaches
 * through the context's painter pointer, and keeps the images it loads. Every drawing call returns
 * at once on a null context, and leaves the painter's state as it found it, either by a save and
 * restore pair or by using plain fills only. Text goes through FontFor, which turns a skin font
 * index into a DPI-scaled QFont. Images are loaded into a mutex-guarded cache keyed by their
 * normalised path. DrawImageString parses a textual image description, loads its bitmap through
 * that cache and hands it to DrawImage, which draws it in nine pieces.
 */
#include "platform/dui/UIRender.h"

#include "platform/dui/PaintContext.h"

#include <QFontMetrics>
#include <QPainterPath>

#include <map>
#include <memory>
#include <mutex>

namespace DuiLib {

// Without a manager, a default TFontInfo and a scale of 100 are used. The pixel size is the skin
// size times the scale over 100, and never less than 1: size 12 at scale 150 gives 18 pixels.
QFont FontFor(CPaintManagerUI* pManager, int iFont) {
  TFontInfo def;
  TFontInfo* info = &def;
  int scale = 100;
  if (pManager) {
    info = pManager->GetFontInfo(iFont);
    scale = pManager->GetDPIObj()->GetScale();
  }
  QFont font(ToQString(info->sFontName));
  // Families the skin names may be missing here: fall back to fonts that carry
  // both Latin and full-width characters.
  font.setFamilies({ToQString(info->sFontName), QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(std::max(1, MulDiv(info->iSize, scale, 100)));
  font.setBold(info->bBold);
  font.setUnderline(info->bUnderline);
  font.setItalic(info->bItalic);
  return font;
}

// Saves the painter state so that the destructor's restore drops exactly this clip. The new clip
// is intersected with any clip already set. A null context makes both constructor and destructor
// do nothing.
CRenderClip::CRenderClip(HDC hDC, const RECT& rc) : m_hDC(hDC) {
  if (!m_hDC) return;
  m_hDC->painter->save();
  m_hDC->painter->setClipRect(ToQRect(rc), Qt::IntersectClip);
}

CRenderClip::~CRenderClip() {
  if (m_hDC) m_hDC->painter->restore();
}

// A colour whose top byte is zero counts as fully transparent, and nothing is drawn.
void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
  if (!hDC || (color >> 24) == 0) return;
  hDC->painter->fillRect(ToQRect(rc), ToQColor(color));
}

void CRenderEngine::DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical, int) {
  if (!hDC) return;
  QRect r = ToQRect(rc);
  // The gradient runs from the top edge to the bottom edge when vertical, otherwise from the left
  // edge to the right, so colours vary along one axis only.
  QLinearGradient g(r.topLeft(), bVertical ? r.bottomLeft() : r.topRight());
  g.setColorAt(0, ToQColor(dwFirst));
  g.setColorAt(1, ToQColor(dwSecond));
  hDC->painter->fillRect(r, g);
}

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor) {
  if (!hDC) return;
  QPen pen(ToQColor(dwPenColor));
  // The width is clamped to 0..QT_COORDINATE_MAX. A width of 0 gives Qt's cosmetic one-pixel pen.
  // The save and restore keep the caller's pen.
  pen.setWidth(std::clamp(nSize, 0, QT_COORDINATE_MAX));
  hDC->painter->save();
  hDC->painter->setPen(pen);
  hDC->painter->drawLine(ToQtCoordinate(rc.left), ToQtCoordinate(rc.top), ToQtCoordinate(rc.right),
                         ToQtCoordinate(rc.bottom));
  hDC->painter->restore();
}

// Draws the border as four filled strips inside rc rather than a stroked outline, so a border
// nSize pixels thick stays within rc. The top and bottom strips span the full width; the side
// strips fill only the height between them.
void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor) {
  if (!hDC || nSize <= 0) return;
  nSize = std::min(nSize, QT_COORDINATE_MAX);
  QColor c = ToQColor(dwPenColor);
  QRect r = ToQRect(rc);
  QPainter* p = hDC->painter;
  p->fillRect(QRect(r.left(), r.top(), r.width(), nSize), c);
  // QRect::bottom() is inclusive, so bottom() - nSize + 1 makes this strip end on the rectangle's
  // last row.
  p->fillRect(QRect(r.left(), r.bottom() - nSize + 1, r.width(), nSize), c);
  p->fillRect(QRect(r.left(), r.top() + nSize, nSize, r.height() - 2 * nSize), c);
  p->fillRect(QRect(r.right() - nSize + 1, r.top() + nSize, nSize, r.height() - 2 * nSize), c);
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int width, int height, int nSize, DWORD dwPenColor) {
  if (!hDC || nSize <= 0) return;
  QPainter* p = hDC->painter;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  QPen pen(ToQColor(dwPenColor));
  pen.setWidth(nSize);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  // Qt centres a stroke on its path, so the rectangle is shrunk by half the pen width on every
  // side to keep the whole line inside rc. Width and height are full corner diameters, hence they
  // are halved into radii.
  QRectF r = QRectF(ToQRect(rc)).adjusted(nSize / 2.0, nSize / 2.0, -nSize / 2.0, -nSize / 2.0);
  p->drawRoundedRect(r, width / 2.0, height / 2.0);
  p->restore();
}

// Fills a rounded rectangle with no outline. The corner sizes are diameters halved into radii, and
// antialiasing smooths the curves. A colour with zero top byte draws nothing.
void CRenderEngine::DrawRoundColor(HDC hDC, const RECT& rc, int width, int height, DWORD dwColor) {
  if (!hDC || (dwColor >> 24) == 0) return;
  QPainter* p = hDC->painter;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setPen(Qt::NoPen);
  p->setBrush(ToQColor(dwColor));
  p->drawRoundedRect(QRectF(ToQRect(rc)), width / 2.0, height / 2.0);
  p->restore();
}

// Horizontal centre takes precedence over right, and vertical centre over bottom; the defaults are
// left and top. Word wrap is set only for DT_WORDBREAK without DT_SINGLELINE.
static int QtFlags(UINT uStyle) {
  int f = 0;
  if (uStyle & DT_CENTER) f |= Qt::AlignHCenter;
  else if (uStyle & DT_RIGHT) f |= Qt::AlignRight;
  else f |= Qt::AlignLeft;
  if (uStyle & DT_VCENTER) f |= Qt::AlignVCenter;
  else if (uStyle & DT_BOTTOM) f |= Qt::AlignBottom;
  else f |= Qt::AlignTop;
  if ((uStyle & DT_WORDBREAK) && !(uStyle & DT_SINGLELINE)) f |= Qt::TextWordWrap;
  return f;
}

// CRLF is folded to LF first so that, under a single-line style, each line break becomes exactly
// one space: "a\r\nb" gives "a b".
static QString NormaliseLines(const QString& text, UINT uStyle) {
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (uStyle & DT_SINGLELINE) s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return s;
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor,
                             int iFont, UINT uStyle) {
  QString text = NormaliseLines(ToQString(pstrText), uStyle);
  QFont font = FontFor(pManager, iFont);
  QFontMetrics fm(font);
  // Measuring needs no context. Wrapped text is measured against rc's width (at least 1) with a
  // height bound of 100000, which leaves the height effectively unlimited. Other text is measured
  // as one line: the font's advance by its line height. Only right and bottom change: a 60x16
  // result for rc at (10,20) gives right 70 and bottom 36.
  if (uStyle & DT_CALCRECT) {
    QRect bound;
    if ((uStyle & DT_WORDBREAK) && !(uStyle & DT_SINGLELINE))
      bound = fm.boundingRect(QRect(0, 0, std::clamp(RectWidth(rc), 1, QT_COORDINATE_MAX), 100000), Qt::TextWordWrap,
                              text);
    else
      bound = QRect(0, 0, fm.horizontalAdvance(text), fm.height());
    rc.right = SaturatingAdd(rc.left, bound.width());
    rc.bottom = SaturatingAdd(rc.top, bound.height());
    return;
  }
  // Empty text or an empty rectangle draws nothing.
  if (!hDC || text.isEmpty()) return;
  QRect r = ToQRect(rc);
  if (r.isEmpty()) return;
  // An ellipsis applies only to text that will not wrap. elidedText cuts the string to fit r's
  // width and ends it with an ellipsis.
  if ((uStyle & DT_END_ELLIPSIS) && !((uStyle & DT_WORDBREAK) && !(uStyle & DT_SINGLELINE)))
    text = fm.elidedText(text, Qt::ElideRight, r.width());
  QPainter* p = hDC->painter;
  p->save();
  p->setClipRect(r, Qt::IntersectClip);
  p->setFont(font);
  // Unlike DrawColor, a colour with zero top byte is forced opaque here, so a text colour given
  // without alpha still shows.
  p->setPen(ToQColor(dwTextColor | (((dwTextColor >> 24) == 0) ? 0xFF000000u : 0u)));
  p->drawText(r, QtFlags(uStyle), text);
  p->restore();
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, LPCTSTR pstrText, DWORD dwTextColor,
                                 RECT*, CDuiString*, int& nLinkRects, int iFont, UINT uStyle) {
  // Links are never reported: the count is set to 0 and the link arrays are left as given.
  nLinkRects = 0;
  DrawText(hDC, pManager, rc, pstrText, dwTextColor, iFont, uStyle);
}

SIZE CRenderEngine::GetTextSize(HDC, CPaintManagerUI* pManager, LPCTSTR pstrText, int iFont, UINT uStyle) {
  // rc starts at 0,0, so right and bottom come back as the width and height. DT_SINGLELINE is
  // forced, so line breaks are measured as spaces, and measuring works without a context.
  RECT rc{0, 0, 9999, 9999};
  DrawText(nullptr, pManager, rc, pstrText, 0, iFont, uStyle | DT_CALCRECT | DT_SINGLELINE);
  return SIZE{rc.right, rc.bottom};
}

namespace {
// Held across the lookup, the file read and the insert, so that two threads never load the same
// path twice.
std::mutex g_imageMutex;
std::map<CDuiString, std::unique_ptr<TImageInfo>>& ImageCache() {
  // Entries live until program exit. The map holds the only owning pointer to each bitmap, and
  // LoadImage hands that pointer out without giving up ownership.
  static std::map<CDuiString, std::unique_ptr<TImageInfo>> cache;
  return cache;
}

// Relative names lie below the resource path; '\\' separates like '/'.
CDuiString ImagePath(LPCTSTR bitmap) {
  CDuiString path = bitmap;
  for (auto& ch : path)
    if (ch == L'\\') ch = L'/';
  // Both callers reject empty names first, so path[0] exists.
  if (path[0] != L'/') path = CPaintManagerUI::GetResourcePath() + path;
  return path;
}

// Premultiplied, as every bitmap of the library is drawn.
HBITMAP NewBitmap(const QImage& image, bool owned) {
  auto* info = new TImageInfo;
  // Conversion always yields premultiplied ARGB. The owned flag decides whether DeleteBitmap may
  // free the bitmap.
  info->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  info->owned = owned;
  return info;
}
}  // namespace

// A cache hit returns the stored pointer. A file that fails to load returns null and is not
// cached, so each later call tries to read it again.
HBITMAP CRenderEngine::LoadImage(LPCTSTR bitmap) {
  if (!bitmap || !*bitmap) return nullptr;
  CDuiString path = ImagePath(bitmap);
  std::lock_guard<std::mutex> lock(g_imageMutex);
  auto& cache = ImageCache();
  auto it = cache.find(path);
  if (it != cache.end()) return it->second.get();
  QImage image(ToQString(path));
  if (image.isNull()) return nullptr;
  HBITMAP h = NewBitmap(image, false);
  cache[path].reset(h);
  return h;
}

// Bypasses the cache: each call reads the file anew and returns an owned bitmap that the caller
// must free.
HBITMAP CRenderEngine::LoadOwnedBitmap(LPCTSTR bitmap) {
  if (!bitmap || !*bitmap) return nullptr;
  QImage image(ToQString(ImagePath(bitmap)));
  if (image.isNull()) return nullptr;
  return NewBitmap(image, true);
}

HBITMAP CRenderEngine::CreateBitmap(int cx, int cy, const DWORD* pArgbPixels) {
  if (cx <= 0 || cy <= 0 || !pArgbPixels) return nullptr;
  QImage image(cx, cy, QImage::Format_ARGB32);
  if (image.isNull()) return nullptr;
  // Copies the pixels row by row. The row offset is computed in size_t so that y*cx cannot wrap
  // int. Each DWORD goes in as a QRgb (0xAARRGGBB, not premultiplied), and NewBitmap converts it
  // afterwards.
  for (int y = 0; y < cy; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const DWORD* row = pArgbPixels + static_cast<size_t>(y) * static_cast<size_t>(cx);
    for (int x = 0; x < cx; ++x) line[x] = row[x];
  }
  return NewBitmap(image, true);
}

void CRenderEngine::DeleteBitmap(HBITMAP hBitmap) {
  // Bitmaps from LoadImage have owned set to false and stay in the cache, which still points at
  // them.
  if (hBitmap && hBitmap->owned) delete hBitmap;
}

SIZE CRenderEngine::GetImageSize(HBITMAP hBitmap) {
  if (!hBitmap) return SIZE{};
  return SIZE{hBitmap->image.width(), hBitmap->image.height()};
}

void CRenderEngine::DrawImage(HDC hDC, HBITMAP hBitmap, const RECT& rc, const RECT& rcPaint, const RECT& rcBmpPart,
                              const RECT& rcCorners, bool, unsigned char uFade, bool hole, bool xtiled, bool ytiled) {
  if (!hDC || !hBitmap) return;
  RECT clip;
  // Drawing is clipped to the overlap of rc and rcPaint; with no overlap there is nothing to draw.
  if (!IntersectRect(&clip, rc, rcPaint)) return;
  QPainter* p = hDC->painter;
  p->save();
  p->setClipRect(ToQRect(clip), Qt::IntersectClip);
  // uFade 255 is opaque and 0 is invisible; 128 gives about half opacity.
  p->setOpacity(uFade / 255.0);
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  const QImage& img = hBitmap->image;
  RECT src = rcBmpPart;
  // An empty part stands for the whole image.
  if (IsRectEmpty(src)) src = RECT{0, 0, img.width(), img.height()};
  const RECT& c = rcCorners;
  // Draws one of the nine pieces. The source piece is scaled onto the target, or, when tiled,
  // copied out and repeated at its own size. A piece with an empty target or source, as zero
  // corners produce, is skipped.
  auto part = [&](int dl, int dt, int dr, int db, int sl, int st, int sr, int sb) {
    if (dr <= dl || db <= dt || sr <= sl || sb <= st) return;
    QRect target = ToQRect(RECT{dl, dt, dr, db});
    QRect source = ToQRect(RECT{sl, st, sr, sb});
    if (xtiled || ytiled) {
      QImage piece = img.copy(source);
      p->drawTiledPixmap(target, QPixmap::fromImage(piece));
    } else {
      p->drawImage(target, img, source);
    }
  };
  // The rectangles inside the corners, in the target and in the image.
  const RECT d = DeflateRect(rc, c), s = DeflateRect(src, c);
  // With corners 4,4,4,4, rc 0,0,100,30 and source 0,0,20,20, the middle maps 4,4,16,16 onto
  // 4,4,96,26. The top edge stretches 4,0,16,4 across 4,0,96,4, and each 4x4 corner is copied
  // unscaled.
  const int dl = rc.left, dt = rc.top, dr = rc.right, db = rc.bottom;
  const int sl = src.left, st = src.top, sr = src.right, sb = src.bottom;
  // middle
  if (!hole) part(d.left, d.top, d.right, d.bottom, s.left, s.top, s.right, s.bottom);
  // edges
  part(d.left, dt, d.right, d.top, s.left, st, s.right, s.top);
  part(d.left, d.bottom, d.right, db, s.left, s.bottom, s.right, sb);
  part(dl, d.top, d.left, d.bottom, sl, s.top, s.left, s.bottom);
  part(d.right, d.top, dr, d.bottom, s.right, s.top, sr, s.bottom);
  // corners
  part(dl, dt, d.left, d.top, sl, st, s.left, s.top);
  part(d.right, dt, dr, d.top, s.right, st, sr, s.top);
  part(dl, d.bottom, d.left, db, sl, s.bottom, s.left, sb);
  part(d.right, d.bottom, dr, db, s.right, s.bottom, sr, sb);
  p->restore();
}

namespace {
// Parsed image description. file is loaded through LoadImage; source, dest and corner are
// rectangles; fade is an opacity where 255 is opaque.
struct ImageDesc {
  CDuiString file;
  RECT source;
  RECT dest;
  RECT corner;
  int fade = 255;
  bool hole = false;
  bool xtiled = false;
  bool ytiled = false;
  // Set only when a dest pair appears, so that an empty dest can be told apart from none.
  bool hasDest = false;
};

// Reads name='value' pairs of an image description; a text without '=' is a file name.
void ParseImageDesc(const CDuiString& text, ImageDesc* d) {
  // Text without '=' is taken whole, trimmed of spaces, as the file name. Text made only of spaces
  // leaves file unchanged.
  if (text.find(L'=') == CDuiString::npos) {
    CDuiString t = text;
    while (!t.empty() && t.back() == L' ') t.pop_back();
    while (!t.empty() && t.front() == L' ') t.erase(0, 1);
    if (!t.empty()) d->file = t;
    return;
  }
  size_t i = 0;
  // Parses text such as "file='a.png' corner='4,4,4,4' hole='true'". Pairs are separated by spaces
  // or commas. A quoted value may contain spaces and commas; an unquoted value ends at a space; an
  // unclosed quote takes the rest of the text.
  while (i < text.size()) {
    while (i < text.size() && (text[i] == L' ' || text[i] == L',')) ++i;
    size_t ns = i;
    while (i < text.size() && text[i] != L'=' && text[i] != L' ') ++i;
    CDuiString name = text.substr(ns, i - ns);
    while (i < text.size() && (text[i] == L' ' || text[i] == L'=')) ++i;
    // A name with nothing after it ends parsing.
    if (i >= text.size()) break;
    CDuiString value;
    if (text[i] == L'\'' || text[i] == L'"') {
      wchar_t q = text[i++];
      size_t vs = i;
      while (i < text.size() && text[i] != q) ++i;
      value = text.substr(vs, i - vs);
      ++i;
    } else {
      size_t vs = i;
      while (i < text.size() && text[i] != L' ') ++i;
      value = text.substr(vs, i - vs);
    }
    // Names are compared case-insensitively, and unknown names are read and ignored. A later pair
    // overwrites an earlier one, which is how a modifier string overrides parts of the image
    // string.
    if (EqualsNoCase(name.c_str(), L"file") || EqualsNoCase(name.c_str(), L"res")) d->file = value;
    else if (EqualsNoCase(name.c_str(), L"source")) d->source = ParseRect(value.c_str());
    else if (EqualsNoCase(name.c_str(), L"dest")) {
      d->dest = ParseRect(value.c_str());
      d->hasDest = true;
    } else if (EqualsNoCase(name.c_str(), L"corner")) d->corner = ParseRect(value.c_str());
    else if (EqualsNoCase(name.c_str(), L"fade")) d->fade = ParseInt(value.c_str());
    else if (EqualsNoCase(name.c_str(), L"hole")) d->hole = ParseBool(value.c_str());
    else if (EqualsNoCase(name.c_str(), L"xtiled")) d->xtiled = ParseBool(value.c_str());
    else if (EqualsNoCase(name.c_str(), L"ytiled")) d->ytiled = ParseBool(value.c_str());
  }
}
}  // namespace

bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                                    LPCTSTR pStrImage, LPCTSTR pStrModify) {
  if (!pStrImage || !*pStrImage) return false;
  ImageDesc d;
  ParseImageDesc(pStrImage, &d);
  // The modifier parses into the same description second, so its fields win.
  if (pStrModify) ParseImageDesc(pStrModify, &d);
  HBITMAP bmp = LoadImage(d.file.c_str());
  if (!bmp) return false;
  RECT rc = rcItem;
  CDPI* dpi = pManager ? pManager->GetDPIObj() : nullptr;
  // dest is relative to rcItem's top-left, DPI-scaled, then cut at rcItem's right and bottom. At
  // scale 100, rcItem 100,50,300,150 with dest 10,10,50,40 gives 110,60,150,90.
  if (d.hasDest) {
    RECT dest = dpi ? dpi->Scale(d.dest) : d.dest;
    rc = RECT{SaturatingAdd(rcItem.left, dest.left), SaturatingAdd(rcItem.top, dest.top),
              SaturatingAdd(rcItem.left, dest.right), SaturatingAdd(rcItem.top, dest.bottom)};
    if (rc.right > rcItem.right) rc.right = rcItem.right;
    if (rc.bottom > rcItem.bottom) rc.bottom = rcItem.bottom;
  }
  // The parsed fade is narrowed to unsigned char.
  DrawImage(hDC, bmp, rc, rcPaint, d.source, d.corner, true, static_cast<unsigned char>(d.fade), d.hole, d.xtiled,
            d.ytiled);
  return true;
}

}  // namespace DuiLib
