/*
 * Gives the skin code rectangle arithmetic in which right and bottom are exclusive, with sums
 * clamped to int's range. It also dispatches delegate lists, and parses the attribute texts of a
 * skin (colours, numbers, rectangles, sizes, booleans) into values.
 */
#include "platform/dui/UIDefs.h"

#include "platform/core/Text.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

namespace DuiLib {

bool IsRectEmpty(const RECT& rc) { return rc.right <= rc.left || rc.bottom <= rc.top; }

bool PtInRect(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

bool IntersectRect(RECT* out, const RECT& a, const RECT& b) {
  // The overlap takes the larger near edges and the smaller far edges: {0,0,10,10} and {5,5,20,20}
  // give {5,5,10,10}.
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (IsRectEmpty(r)) {
    *out = RECT{};
    return false;
  }
  *out = r;
  return true;
}

void UnionRect(RECT* out, const RECT& a, const RECT& b) {
  // An empty side is left out, so a zero rectangle does not stretch the union to the origin.
  if (IsRectEmpty(a)) {
    *out = b;
    return;
  }
  if (IsRectEmpty(b)) {
    *out = a;
    return;
  }
  *out = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

void OffsetRect(RECT* rc, int dx, int dy) {
  rc->left = SaturatingAdd(rc->left, dx);
  rc->right = SaturatingAdd(rc->right, dx);
  rc->top = SaturatingAdd(rc->top, dy);
  rc->bottom = SaturatingAdd(rc->bottom, dy);
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long v = static_cast<long long>(number) * numerator;
  // Rounded to the nearest, halves away from zero, like the system's.
  long long half = std::llabs(static_cast<long long>(denominator)) / 2;
  // Rounding works on magnitudes and then puts the sign back: MulDiv(7,1,2) gives (7+1)/2 = 4, and
  // MulDiv(-7,1,2) gives -4.
  bool negative = (v < 0) != (denominator < 0);
  long long q = (std::llabs(v) + half) / std::llabs(static_cast<long long>(denominator));
  return ClampToInt(negative ? -q : q);
}

void CEventSource::operator-=(const CDelegateBase& d) {
  // Only the first equal delegate is removed, so a delegate added twice stays once.
  for (auto it = m_delegates.begin(); it != m_delegates.end(); ++it) {
    if ((*it)->Equals(d)) {
      m_delegates.erase(it);
      return;
    }
  }
}

bool CEventSource::operator()(void* param) {
  // Copies, so that a delegate may change the list while it runs.
  std::vector<std::unique_ptr<CDelegateBase>> copies;
  for (auto& d : m_delegates) copies.push_back(d->Copy());
  for (auto& d : copies)
    if (!d->Invoke(param)) return false;
  return true;
}

DWORD ParseColor(LPCTSTR value) {
  if (!value) return 0;
  while (*value == L' ') ++value;
  if (*value == L'#') ++value;
  wchar_t* end = nullptr;
  // Hex digits are read up to the first other character, and only the low 32 bits are kept:
  // "#FF0000" gives 0xFF0000.
  unsigned long long v = std::wcstoull(value, &end, 16);
  return static_cast<DWORD>(v & 0xFFFFFFFFull);
}

int ParseInt(LPCTSTR value) { return value ? qm::LeadingNumber(value) : 0; }

static int NextInt(LPCTSTR& p) {
  while (*p && !(std::iswdigit(*p) || *p == L'-' || *p == L'+')) ++p;
  if (!*p) return 0;
  std::size_t used = 0;
  int v = qm::LeadingNumber(p, &used);
  p += used;
  return v;
}

RECT ParseRect(LPCTSTR value) {
  // The member initialisers zero the rectangle, so a null text yields {0,0,0,0}.
  RECT rc;
  if (!value) return rc;
  LPCTSTR p = value;
  rc.left = NextInt(p);
  rc.top = NextInt(p);
  rc.right = NextInt(p);
  rc.bottom = NextInt(p);
  return rc;
}

SIZE ParseSize(LPCTSTR value) {
  SIZE sz;
  if (!value) return sz;
  LPCTSTR p = value;
  sz.cx = NextInt(p);
  sz.cy = NextInt(p);
  return sz;
}

bool EqualsNoCase(LPCTSTR a, LPCTSTR b) {
  // Null equals only null.
  if (!a || !b) return a == b;
  for (; *a && *b; ++a, ++b)
    if (std::towlower(*a) != std::towlower(*b)) return false;
  return *a == *b;
}

bool ParseBool(LPCTSTR value) { return EqualsNoCase(value, L"true"); }

}  // namespace DuiLib
