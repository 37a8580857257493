/*
 * Lays out a container's children in one line along one axis. Run takes the inner rectangle and
 * the scroll offsets. Measure estimates each visible, non-floating child, sums what sized children
 * take and divides the rest evenly among those whose estimate along the line is 0. Place then
 * walks the children again and positions them with the members Measure filled, so Measure must
 * come first. The total needed goes to ProcessScrollBar, and sums saturate so large sizes clamp
 * instead of wrapping.
 */
#include "platform/dui/UILinearLayout.h"

#include "platform/dui/UIContainer.h"

#include <algorithm>

namespace DuiLib {

namespace {
// Stands for "no limit" in sums and comparisons without overflowing them.
constexpr int kNoLimit = 0x3FFFFFFF;
}  // namespace

CLinearLayoutPass::CLinearLayoutPass(CContainerUI& owner, LayoutAxis axis, CrossSizeFrom crossFrom)
    : m_owner(owner), m_horizontal(axis == LayoutAxis::Horizontal), m_crossFrom(crossFrom) {
  // Without a manager the default CDPI is used.
  if (CPaintManagerUI* pm = owner.GetManager()) m_dpi = *pm->GetDPIObj();
}

int CLinearLayoutPass::FixedMain(CControlUI* c) const {
  return m_dpi.Scale(m_horizontal ? c->GetFixedWidth() : c->GetFixedHeight());
}
int CLinearLayoutPass::FixedCross(CControlUI* c) const {
  return m_dpi.Scale(m_horizontal ? c->GetFixedHeight() : c->GetFixedWidth());
}
int CLinearLayoutPass::MaxMain(CControlUI* c) const {
  return m_dpi.Scale(m_horizontal ? c->GetMaxWidth() : c->GetMaxHeight());
}
// In MaximumSize mode a maximum of 0 means no limit; in FixedSize mode it stays 0.
int CLinearLayoutPass::MaxCross(CControlUI* c) const {
  int max = m_dpi.Scale(m_horizontal ? c->GetMaxHeight() : c->GetMaxWidth());
  if (max == 0 && m_crossFrom == CrossSizeFrom::MaximumSize) return kNoLimit;
  return max;
}
int CLinearLayoutPass::MinMain(CControlUI* c) const {
  return m_dpi.Scale(m_horizontal ? c->GetMinWidth() : c->GetMinHeight());
}
int CLinearLayoutPass::MinCross(CControlUI* c) const {
  return m_dpi.Scale(m_horizontal ? c->GetMinHeight() : c->GetMinWidth());
}

// A fixed size limits the space offered to a child; without one its maximum does.
int CLinearLayoutPass::MainLimit(CControlUI* c) const {
  int fixed = FixedMain(c);
  return fixed > 0 ? fixed : MaxMain(c);
}
int CLinearLayoutPass::CrossLimit(CControlUI* c) const {
  int fixed = FixedCross(c);
  return fixed > 0 ? fixed : MaxCross(c);
}

// The minimum is applied first and the maximum last, so a maximum below the minimum wins.
int CLinearLayoutPass::ClampMain(CControlUI* c, int size) const {
  return std::min(std::max(size, MinMain(c)), MaxMain(c));
}
int CLinearLayoutPass::ClampCross(CControlUI* c, int size) const {
  return std::min(std::max(size, MinCross(c)), MaxCross(c));
}

// The item rectangle less the inset and the visible scroll bars.
RECT CLinearLayoutPass::InnerRect() const {
  RECT item = m_owner.GetPos();
  RECT inset = m_dpi.Scale(m_owner.GetInset());
  RECT r = DeflateRect(item, inset);
  CScrollBarUI* vbar = m_owner.GetVerticalScrollBar();
  CScrollBarUI* hbar = m_owner.GetHorizontalScrollBar();
  // A visible bar's fixed width or height, unscaled, is taken off the right or bottom.
  if (vbar && vbar->IsVisible()) r.right = SaturatingSub(r.right, vbar->GetFixedWidth());
  if (hbar && hbar->IsVisible()) r.bottom = SaturatingSub(r.bottom, hbar->GetFixedHeight());
  return r;
}

// Along the line the space is what is left, capped by the child's limit; across, it is the
// available space less padding, capped likewise.
SIZE CLinearLayoutPass::SpaceFor(CControlUI* c, const RECT& padding, int mainLeft) const {
  return MakeSize(std::min(mainLeft, MainLimit(c)), std::min(SaturatingSub(m_availCross, PadCross(padding)), CrossLimit(c)));
}

void CLinearLayoutPass::Run() {
  m_inner = InnerRect();
  // With no children only the scroll bars are updated, with nothing needed.
  if (m_owner.m_items.empty()) {
    m_owner.ProcessScrollBar(m_inner, 0, 0);
    return;
  }
  m_childPadding = m_dpi.Scale(m_owner.GetChildPadding());
  CScrollBarUI* vbar = m_owner.GetVerticalScrollBar();
  CScrollBarUI* hbar = m_owner.GetHorizontalScrollBar();
  CScrollBarUI* mainBar = m_horizontal ? hbar : vbar;
  CScrollBarUI* crossBar = m_horizontal ? vbar : hbar;
  SIZE avail{RectWidth(m_inner), RectHeight(m_inner)};
  m_availMain = Main(avail);
  m_availCross = Cross(avail);
  if (mainBar && mainBar->IsVisible()) m_scrollMain = mainBar->GetScrollPos();
  if (crossBar && crossBar->IsVisible()) {
    // Scrolling across the line widens the space on that axis.
    m_crossRange = crossBar->GetScrollRange();
    m_scrollCross = crossBar->GetScrollPos();
    m_availCross = SaturatingAdd(m_availCross, m_crossRange);
  }
  Measure();
  Place();
  // Place counts no gaps between children, so they are added here.
  m_neededMain = SaturatingAdd(m_neededMain, Paddings());
  SIZE needed = MakeSize(m_neededMain, m_neededCross);
  m_owner.ProcessScrollBar(m_inner, needed.cx, needed.cy);
}

void CLinearLayoutPass::Measure() {
  for (CControlUI* c : m_owner.m_items) {
    if (!c->IsVisible() || c->IsFloat()) continue;
    RECT P = m_dpi.Scale(c->GetPadding());
    SIZE estimate = c->EstimateSize(SpaceFor(c, P, m_availMain));
    int main = Main(estimate);
    // An estimate of 0 along the line marks a child that shares the leftover; its 0 still enters
    // the sum along with its padding.
    if (main == 0) ++m_adjustable;
    else main = ClampMain(c, main);
    m_fixedMain = SaturatingAdd(m_fixedMain, SaturatingAdd(main, PadMain(P)));
    int cross = ClampCross(c, std::max(Cross(estimate), 0));
    m_neededCross = std::max(m_neededCross, SaturatingAdd(cross, PadCross(P)));
    ++m_estimated;
  }
  m_fixedMain = SaturatingAdd(m_fixedMain, Paddings());
  // E.g. 300 available, 100 fixed, 3 adjustable: each gets 66 and the remainder of 2 goes one
  // pixel each to the first two. When fixed exceeds available, expand is 0 and the remainder
  // negative, so no extra pixels are given.
  if (m_adjustable > 0) m_expand = std::max(0, SaturatingSub(m_availMain, m_fixedMain) / m_adjustable);
  m_remainder = ClampToInt(static_cast<long long>(m_availMain) - static_cast<long long>(m_expand) * m_adjustable -
                           m_fixedMain);
}

// The child padding between the children of the line.
int CLinearLayoutPass::Paddings() const {
  // E.g. 4 children with padding 5 give 15.
  return m_estimated > 1 ? ClampToInt(static_cast<long long>(m_estimated - 1) * m_childPadding) : 0;
}

// The size across the line: the fixed or the maximum size (0: all the space less the
// padding), within the space offered and at least the minimum. The estimate plays no part.
int CLinearLayoutPass::CrossSizeOf(CControlUI* c, const RECT& padding, int crossSpace) const {
  int size = m_crossFrom == CrossSizeFrom::FixedSize ? FixedCross(c) : MaxCross(c);
  if (size == 0 || size == kNoLimit) size = SaturatingSub(m_availCross, PadCross(padding));
  size = std::max(size, 0);
  size = std::min(size, crossSpace);
  // The minimum is applied last, so it can exceed crossSpace.
  return std::max(size, MinCross(c));
}

// Where a child of that size starts across the line, by the container's alignment.
int CLinearLayoutPass::CrossStart(const RECT& padding, int size) const {
  int begin = m_horizontal ? m_inner.top : m_inner.left;
  int end = m_horizontal ? m_inner.bottom : m_inner.right;
  bool centre = m_horizontal ? m_owner.GetChildVAlign() == DT_VALIGN_CENTER : m_owner.GetChildAlign() == DT_ALIGN_CENTER;
  bool atEnd = m_horizontal ? m_owner.GetChildVAlign() == DT_VALIGN_BOTTOM : m_owner.GetChildAlign() == DT_ALIGN_RIGHT;
  long long start;
  // Centring uses the middle of the inner rectangle shifted by half the cross range, e.g. top 0,
  // bottom 100 and size 20 with no scroll give 40. Padding plays no part in it.
  if (centre) start = (static_cast<long long>(begin) + end) / 2 + m_crossRange / 2 - m_scrollCross - size / 2;
  else if (atEnd) start = static_cast<long long>(end) + m_crossRange - m_scrollCross - PadCrossAfter(padding) - size;
  else start = static_cast<long long>(begin) - m_scrollCross + PadCrossBefore(padding);
  return ClampToInt(start);
}

void CLinearLayoutPass::Place() {
  // The line starts at the inner edge, moved back by the scroll position.
  int pos = SaturatingSub(m_horizontal ? m_inner.left : m_inner.top, m_scrollMain);
  int mainLeft = m_availMain;   // space not yet given out
  int fixedLeft = m_fixedMain;  // of it, what the children still to come take
  int placed = 0, adjustablePlaced = 0;
  // The container's own children (a container may answer GetItemAt for an inner part).
  const std::vector<CControlUI*>& items = m_owner.m_items;
  for (size_t i = 0; i < items.size(); ++i) {
    CControlUI* c = items[i];
    if (!c->IsVisible()) continue;
    if (c->IsFloat()) {
      // A floating child is placed by the container from its index and takes no space in the line.
      m_owner.SetFloatPos(static_cast<int>(i));
      continue;
    }
    ++placed;
    RECT P = m_dpi.Scale(c->GetPadding());
    mainLeft = SaturatingSub(mainLeft, PadMainBefore(P));
    SIZE space = SpaceFor(c, P, mainLeft);
    // fixedLeft drops this child's padding, the gap before it and, if sized, its size. It then
    // holds what the children after this one still need.
    fixedLeft = SaturatingSub(fixedLeft, PadMain(P));
    if (placed > 1) fixedLeft = SaturatingSub(fixedLeft, m_childPadding);
    SIZE estimate = c->EstimateSize(space);
    int main;
    if (Main(estimate) == 0) {
      ++adjustablePlaced;
      main = m_expand;
      // The first m_remainder adjustable children get one extra pixel each.
      if (m_remainder > 0) {
        main = SaturatingAdd(main, 1);
        --m_remainder;
      }
      // The last adjustable child takes whatever is left.
      if (adjustablePlaced == m_adjustable)
        main = std::max(0, SaturatingSub(SaturatingSub(mainLeft, PadMainAfter(P)), fixedLeft));
      main = ClampMain(c, main);
    } else {
      main = ClampMain(c, Main(estimate));
      fixedLeft = SaturatingSub(fixedLeft, main);
    }
    // The cross size comes from the fixed or maximum size, not the estimate.
    int cross = CrossSizeOf(c, P, Cross(space));
    int crossStart = CrossStart(P, cross);
    int mainStart = SaturatingAdd(pos, PadMainBefore(P));
    int mainEnd = SaturatingAdd(mainStart, main), crossEnd = SaturatingAdd(crossStart, cross);
    RECT rc = m_horizontal ? RECT{mainStart, crossStart, mainEnd, crossEnd} : RECT{crossStart, mainStart, crossEnd, mainEnd};
    c->SetPos(rc, false);
    pos = SaturatingAdd(pos, SaturatingAdd(SaturatingAdd(main, m_childPadding), PadMain(P)));
    m_neededMain = SaturatingAdd(m_neededMain, SaturatingAdd(main, PadMain(P)));
    // mainLeft loses the child, the gap after it and its after-padding; its before-padding was
    // taken at the top of the loop.
    mainLeft = SaturatingSub(mainLeft, SaturatingAdd(SaturatingAdd(main, m_childPadding), PadMainAfter(P)));
  }
}

}  // namespace DuiLib
