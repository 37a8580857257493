// Inside the library only: the drawing context behind HDC, and Qt conversions.
#pragma once
#include "platform/dui/UIManager.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

namespace DuiLib {

class CPaintContext {
public:
  explicit CPaintContext(QPainter* painter) : painter(painter) {}
  QPainter* painter;
};

struct TImageInfo {
  QImage image;
  bool owned = false;  // made for a caller (CreateBitmap, LoadOwnedBitmap), not shared
};

inline QColor ToQColor(DWORD argb) {
  return QColor((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}
inline QRect ToQRect(const RECT& rc) { return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top); }
inline RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
inline QString ToQString(const CDuiString& s) { return QString::fromStdWString(s); }
inline QString ToQString(LPCTSTR s) { return s ? QString::fromWCharArray(s) : QString(); }
inline CDuiString FromQString(const QString& s) { return s.toStdWString(); }

// The Qt font of a font index of a window (scaled by its DPI).
QFont FontFor(CPaintManagerUI* pManager, int iFont);

}  // namespace DuiLib
