// One layout pass of a row or a column of controls, shared by the library's horizontal
// and vertical layouts and by layouts built on them elsewhere.
//
// The visible children lie side by side along the main axis. A child whose estimate is 0
// along that axis is adjustable: the adjustable children share what the others leave,
// the first ones one pixel more when it does not divide evenly. Across the line each
// child takes its fixed size (the library's layouts) or its maximum size (layouts built on
// them elsewhere; there a maximum of 0 means no limit), the whole space less its padding
// when that is 0, and never more than the space, nor than its fixed size (without one,
// its maximum size).
#pragma once
#include "platform/dui/UIManager.h"

namespace DuiLib {

class CContainerUI;

enum class LayoutAxis { Horizontal, Vertical };
enum class CrossSizeFrom { FixedSize, MaximumSize };

class CLinearLayoutPass {
public:
  CLinearLayoutPass(CContainerUI& owner, LayoutAxis axis, CrossSizeFrom crossFrom);
  // Places the children inside the owner's item rectangle and updates its scroll bars.
  void Run();

private:
  // The first pass: estimates every child, counts the adjustable ones and the space the
  // others take, and how much each adjustable child gets.
  void Measure();
  // The second pass: gives each child its rectangle (floating children their own).
  void Place();

  RECT InnerRect() const;
  SIZE SpaceFor(CControlUI* c, const RECT& padding, int mainLeft) const;
  int MainLimit(CControlUI* c) const;
  int CrossLimit(CControlUI* c) const;
  int ClampMain(CControlUI* c, int size) const;
  int ClampCross(CControlUI* c, int size) const;
  int CrossSizeOf(CControlUI* c, const RECT& padding, int crossSpace) const;
  int CrossStart(const RECT& padding, int size) const;
  int Paddings() const;

  // The two axes of the line.
  int Main(SIZE s) const { return m_horizontal ? s.cx : s.cy; }
  int Cross(SIZE s) const { return m_horizontal ? s.cy : s.cx; }
  SIZE MakeSize(int main, int cross) const { return m_horizontal ? SIZE{main, cross} : SIZE{cross, main}; }
  int PadMainBefore(const RECT& p) const { return m_horizontal ? p.left : p.top; }
  int PadMainAfter(const RECT& p) const { return m_horizontal ? p.right : p.bottom; }
  int PadCrossBefore(const RECT& p) const { return m_horizontal ? p.top : p.left; }
  int PadCrossAfter(const RECT& p) const { return m_horizontal ? p.bottom : p.right; }
  int PadMain(const RECT& p) const { return SaturatingAdd(PadMainBefore(p), PadMainAfter(p)); }
  int PadCross(const RECT& p) const { return SaturatingAdd(PadCrossBefore(p), PadCrossAfter(p)); }
  int FixedMain(CControlUI* c) const;
  int FixedCross(CControlUI* c) const;
  int MaxMain(CControlUI* c) const;
  int MaxCross(CControlUI* c) const;
  int MinMain(CControlUI* c) const;
  int MinCross(CControlUI* c) const;

  CContainerUI& m_owner;
  bool m_horizontal;
  CrossSizeFrom m_crossFrom;
  CDPI m_dpi;
  RECT m_inner;
  int m_childPadding = 0;
  int m_availMain = 0;
  int m_availCross = 0;
  // Scroll position along the line, and position and range across it.
  int m_scrollMain = 0;
  int m_scrollCross = 0;
  int m_crossRange = 0;

  int m_estimated = 0;   // children laid out in the line
  int m_adjustable = 0;  // of these, the ones that share the free space
  int m_fixedMain = 0;   // space the others take, paddings included
  int m_expand = 0;      // share of each adjustable child
  int m_remainder = 0;   // pixels left over, one each for the first adjustable children
  int m_neededMain = 0;
  int m_neededCross = 0;
};

}  // namespace DuiLib
