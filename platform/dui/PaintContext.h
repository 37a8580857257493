// Inside the library only: the drawing context behind HDC, and Qt conversions.
#pragma once
#include "platform/dui/UIManager.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <algorithm>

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
// Qt's own sizes stop at 2^24 - 1 (QWIDGETSIZE_MAX): what is handed to it is held within
// that far of the origin, so that its arithmetic on the rectangle stays within int.
constexpr int QT_COORDINATE_MAX = (1 << 24) - 1;
inline int ToQtCoordinate(int v) { return std::clamp(v, -QT_COORDINATE_MAX, QT_COORDINATE_MAX); }
inline QRect ToQRect(const RECT& rc) {
  const int left = ToQtCoordinate(rc.left), top = ToQtCoordinate(rc.top);
  return QRect(left, top, ToQtCoordinate(rc.right) - left, ToQtCoordinate(rc.bottom) - top);
}
inline RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
inline QString ToQString(const CDuiString& s) { return QString::fromStdWString(s); }
inline QString ToQString(LPCTSTR s) { return s ? QString::fromWCharArray(s) : QString(); }
inline CDuiString FromQString(const QString& s) { return s.toStdWString(); }

// The Qt font of a font index of a window (scaled by its DPI).
QFont FontFor(CPaintManagerUI* pManager, int iFont);

}  // namespace DuiLib
