// Skin building, layout and rendering of the library, in an offscreen window.
#include "platform/dui/tests/TestWindow.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdio>
#include <unistd.h>

using namespace duitest;

namespace {

// skins/np.png is a 30x30 image: red 10-pixel corners, green edges, blue middle.

class DuiLayout : public ::testing::Test {
protected:
  void SetUp() override {
    SetUpGui();
    // The window is created with a zero size; it takes its 400 by 300 from the skin, as
    // WindowTakesTheSkinSize checks.
    wnd.Create(nullptr, L"layout", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
    ASSERT_TRUE(wnd.IsCreated());
    uitest::Layout(&wnd);
  }
  // Returns an empty rectangle when the name is not found, so the failed lookup is reported and
  // the test goes on comparing rather than dereferencing null.
  RECT Pos(LPCTSTR name) {
    CControlUI* c = wnd.Find<CControlUI>(name);
    EXPECT_NE(c, nullptr) << "no control " << qm::WideToUtf8(name);
    return c ? c->GetPos() : RECT{};
  }
  TestWindow wnd;
};

TEST_F(DuiLayout, WindowTakesTheSkinSize) {
  RECT rc = wnd.GetClientRect();
  EXPECT_EQ(rc.right, 400);
  EXPECT_EQ(rc.bottom, 300);
  EXPECT_EQ(Pos(L"root"), (RECT{0, 0, 400, 300}));
}

TEST_F(DuiLayout, FixedAndAdjustableChildrenShareTheRow) {
  // Inset 10, title 30 high, child padding 5: the row starts at 45.
  EXPECT_EQ(Pos(L"title"), (RECT{10, 10, 390, 40}));
  // The row spans the title's width, 380 pixels from 10 to 390, and is 40 high, from 45 to 85.
  EXPECT_EQ(Pos(L"row"), (RECT{10, 45, 390, 85}));
  // The fixed button takes its 100 pixels at the row's start. Each adjustable child then gets 268
  // / 2 = 134, so adj1 runs from 110 + 4 = 114 to 248 and adj2, also 134 wide, from 254 to 388.
  EXPECT_EQ(Pos(L"fixedbtn"), (RECT{10, 45, 110, 85}));
  // 380 - 100 - 2 * 4 (child padding) - 4 (adj2's padding) = 268, shared equally.
  EXPECT_EQ(Pos(L"adj1"), (RECT{114, 45, 248, 85}));
  // Its maximum height of 20 limits the cross size.
  EXPECT_EQ(Pos(L"adj2"), (RECT{254, 45, 388, 65}));
}

TEST_F(DuiLayout, TitleButtonsKeepTheirWidthAndHiddenOnesTakeNone) {
  // The close and maximise buttons are 30 wide each and fill 330 to 390. The maximise button's
  // right edge meets the close button's left edge at 360, so a hidden button takes no width
  // between them.
  EXPECT_EQ(Pos(L"closebtn"), (RECT{360, 10, 390, 40}));
  EXPECT_EQ(Pos(L"maxbtn"), (RECT{330, 10, 360, 40}));
  EXPECT_EQ(Pos(L"titlelb"), (RECT{10, 10, 300, 40}));
}

TEST_F(DuiLayout, FloatingChildSitsAtItsOwnPosition) {
  // Its top of 5 lies inside the root's 10-pixel inset, where none of the flowing children are
  // placed.
  EXPECT_EQ(Pos(L"floater"), (RECT{300, 5, 340, 25}));
}

TEST_F(DuiLayout, UnknownTagsGoToTheCallbackAndUnclaimedOnesAreSkipped) {
  EXPECT_NE(wnd.Find<CLabelUI>(L"custom"), nullptr);
  // An element no callback claimed is dropped together with everything nested inside it, which is
  // why insideskipped is missing as well.
  EXPECT_EQ(wnd.Find<CControlUI>(L"skipped"), nullptr);
  EXPECT_EQ(wnd.Find<CControlUI>(L"insideskipped"), nullptr);
  // Stock tags never reach the callback.
  EXPECT_EQ(wnd.asked, (std::vector<std::wstring>{L"CustomThing", L"Unknown"}));
}

TEST_F(DuiLayout, DefaultAttributesApplyBeforeTheElementsOwn) {
  auto* btn = wnd.Find<CButtonUI>(L"fixedbtn");
  ASSERT_NE(btn, nullptr);
  // The background comes from the skin's defaults, which are applied before the element's own
  // attributes so that those win. The rendering test reads the same colour, 0x3366CC, at this
  // button.
  EXPECT_EQ(btn->GetBkColor(), 0xFF3366CCu);
  EXPECT_EQ(btn->GetTextColor(), 0xFFFFFFFFu);
  auto* opt = wnd.Find<COptionUI>(L"opt1");
  EXPECT_TRUE(opt->IsSelected());
  EXPECT_FALSE(wnd.Find<COptionUI>(L"opt2")->IsSelected());
}

TEST_F(DuiLayout, VerticalListScrollsWhenRowsOverflow) {
  auto* list = wnd.Find<CListUI>(L"list");
  ASSERT_NE(list, nullptr);
  for (int i = 0; i < 10; ++i) {
    auto* row = new CListTextElementUI;
    row->SetFixedHeight(30);
    list->Add(row);
    row->SetText(0, (L"row " + std::to_wstring(i)).c_str());
  }
  // The rows only get positions from a new layout pass, and the scroll bar's visibility and range
  // are worked out in that pass.
  uitest::Layout(&wnd);
  CScrollBarUI* bar = list->GetList()->GetVerticalScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsVisible());
  // Ten rows of 30 make 300 pixels of content, less the 80 the list shows at once, which leaves
  // 220 to scroll.
  EXPECT_EQ(bar->GetScrollRange(), 300 - 80);
  // A wheel step of -1 over the list scrolls it down, away from position 0.
  EXPECT_TRUE(uitest::Wheel(&wnd, L"list", -1));
  EXPECT_GT(bar->GetScrollPos(), 0);
}

TEST(DuiAttributes, ColoursRectsAndSizesParse) {
  EXPECT_EQ(ParseColor(L"#FF112233"), 0xFF112233u);
  // A leading digit beyond the eight is dropped, leaving the last eight.
  EXPECT_EQ(ParseColor(L"#0FF222222"), 0xFF222222u);
  // Without the leading hash the value still parses, and an alpha of 00 is kept as it is.
  EXPECT_EQ(ParseColor(L"00222222"), 0x00222222u);
  EXPECT_EQ(ParseRect(L"1,2,3,4"), (RECT{1, 2, 3, 4}));
  // Full-width commas (U+FF0C) separate the numbers as well as ASCII commas do.
  EXPECT_EQ(ParseRect(L"2\uFF0C2\uFF0C2\uFF0C2"), (RECT{2, 2, 2, 2}));
  SIZE sz = ParseSize(L"14,14");
  EXPECT_EQ(sz.cx, 14);
  EXPECT_EQ(sz.cy, 14);
}

TEST(DuiAttributes, BordersTakeOneNumberOrFour) {
  CControlUI c;
  c.SetAttribute(L"bordersize", L"1,1,1,1");
  EXPECT_EQ(c.GetBorderSize(), (RECT{1, 1, 1, 1}));
  c.SetAttribute(L"padding", L"8,0,0,0");
  EXPECT_EQ(c.GetPadding(), (RECT{8, 0, 0, 0}));
  // The list is a string of name="value" pairs, and each is set as a single attribute would be.
  c.ApplyAttributeList(L"width=\"30\" height=\"20\" name=\"x\"");
  EXPECT_EQ(c.GetFixedWidth(), 30);
  EXPECT_EQ(c.GetFixedHeight(), 20);
  EXPECT_EQ(c.GetName(), L"x");
}

TEST(DuiAttributes, AListWithoutColumnsGivesItsRowsTheWholeHeight) {
  SetUpGui();
  CListUI list;
  list.SetPos(RECT{0, 0, 100, 100}, false);
  EXPECT_EQ(list.GetList()->GetPos(), (RECT{0, 0, 100, 100}));
  auto* column = new CListHeaderItemUI;
  column->SetFixedHeight(20);
  list.Add(column);
  // The position is set again because the header takes room only once it has a column. It then
  // takes that column's 20 pixels, and the body starts below it.
  list.SetPos(RECT{0, 0, 100, 100}, false);
  EXPECT_EQ(list.GetHeader()->GetPos(), (RECT{0, 0, 100, 20}));
  EXPECT_EQ(list.GetList()->GetPos(), (RECT{0, 20, 100, 100}));
}

TEST(DuiAttributes, ThreeAdjustableChildrenShareEightyPixels) {
  SetUpGui();
  CHorizontalLayoutUI layout;
  CControlUI* kids[3];
  for (auto*& k : kids) {
    k = new CControlUI;
    layout.Add(k);
  }
  layout.SetPos(RECT{0, 0, 80, 10}, false);
  // 80 / 3 = 26 with 2 left over, and the leftover goes one pixel at a time to the first children,
  // giving 27, 27, 26.
  EXPECT_EQ(kids[0]->GetWidth(), 27);
  EXPECT_EQ(kids[1]->GetWidth(), 27);
  EXPECT_EQ(kids[2]->GetWidth(), 26);
  layout.SetChildPadding(5);
  layout.SetPos(RECT{0, 0, 80, 10}, false);
  // Two paddings of 5 leave 70. 70 / 3 = 23 with 1 left over, so only the first child gets 24.
  EXPECT_EQ(kids[0]->GetWidth(), 24);
  EXPECT_EQ(kids[1]->GetWidth(), 23);
  EXPECT_EQ(kids[2]->GetWidth(), 23);
}

// Lays its children out taking the size across the row from their maximum size.
class MaximumCrossRow : public CHorizontalLayoutUI {
public:
  void SetPos(RECT rc, bool bNeedInvalidate) override {
    // CControlUI's SetPos is called directly, so the horizontal layout's own pass is skipped and
    // the children are placed only by the pass below.
    CControlUI::SetPos(rc, bNeedInvalidate);
    CLinearLayoutPass(*this, LayoutAxis::Horizontal, CrossSizeFrom::MaximumSize).Run();
  }
};

TEST(DuiLinearLayout, CrossSizeComesFromTheFixedOrTheMaximumSize) {
  SetUpGui();
  struct Case {
    const char* what;
    int fixedHeight, maxHeight;
    int fromFixed, fromMaximum;
  } cases[] = {
      {"nothing set: the whole row", 0, 9999, 50, 50},
      {"a fixed height", 20, 9999, 20, 20},
      {"a maximum below the fixed height", 40, 30, 40, 30},
      {"a maximum of 0", 0, 0, 0, 50},
  };
  // The stock row lets a fixed height win over a smaller maximum (40 against 30), and with nothing
  // fixed it caps the row's 50 by the maximum, so a maximum of 0 gives 0. The maximum-size row
  // caps by the maximum instead (30), and with a maximum of 0 it gives the whole 50.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHorizontalLayoutUI stock;
    MaximumCrossRow custom;
    for (CHorizontalLayoutUI* row : {static_cast<CHorizontalLayoutUI*>(&stock), static_cast<CHorizontalLayoutUI*>(&custom)}) {
      auto* child = new CControlUI;
      child->SetFixedHeight(c.fixedHeight);
      child->SetMaxHeight(c.maxHeight);
      row->Add(child);
      row->SetPos(RECT{0, 0, 80, 50}, false);
    }
    EXPECT_EQ(stock.GetItemAt(0)->GetHeight(), c.fromFixed);
    EXPECT_EQ(custom.GetItemAt(0)->GetHeight(), c.fromMaximum);
  }
}

// Dragging a layout's separator through the window's mouse input.
TEST(DuiSeparator, DraggingTheHandleResizesTheLayout) {
  SetUpGui();
  struct Case {
    const char* what;
    LPCTSTR layout;
    POINT press, moveTo;
    UINT cursor;      // over the press point before pressing
    RECT duringDrag;  // the layout's position after the move
    RECT afterRelease;
    LPCTSTR attributes = L"";  // given to the layout before the drag
  } cases[] = {
      // Its maximum height makes it 180 high.
      {"bottom edge, immediate", L"vimm", {50, 176}, {50, 126}, IDC_SIZENS, {0, 0, 100, 130}, {0, 0, 100, 130}},
      {"below the minimum: the move is dropped", L"vimm", {50, 176}, {50, 20}, IDC_SIZENS, {0, 0, 100, 180},
       {0, 0, 100, 180}},
      {"top edge with a shade: applied on release", L"vshade", {130, 4}, {130, 44}, IDC_SIZENS, {100, 0, 160, 200},
       {100, 0, 160, 160}},
      {"right edge, immediate", L"himm", {277, 100}, {237, 100}, IDC_SIZEWE, {160, 0, 240, 200}, {160, 0, 240, 200}},
      {"no handle under the pointer", L"himm", {200, 100}, {150, 100}, IDC_ARROW, {160, 0, 280, 200},
       {160, 0, 280, 200}},
      // Handle sizes at the ends of the int range cover the whole layout.
      {"top handle of the most negative height", L"vimm", {50, 100}, {50, 120}, IDC_SIZENS, {0, 20, 100, 180},
       {0, 0, 100, 160}, L"sepheight=\"-2147483648\""},
      {"left handle of the most negative width", L"himm", {200, 100}, {220, 100}, IDC_SIZEWE, {180, 0, 280, 200},
       {160, 0, 260, 200}, L"sepwidth=\"-2147483648\""},
      {"a width past the int range saturates", L"himm", {200, 100}, {150, 100}, IDC_SIZEWE, {160, 0, 230, 200},
       {160, 0, 230, 200}, L"sepwidth=\"4294967302\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds a fresh window from the separator skin, so the size one drag leaves behind
    // never carries into the next case.
    TestWindow fresh(L"test_separator.xml");
    fresh.Create(nullptr, L"separator", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
    ASSERT_TRUE(fresh.IsCreated());
    uitest::Layout(&fresh);
    CControlUI* layout = fresh.Find<CControlUI>(c.layout);
    ASSERT_NE(layout, nullptr);
    // The empty default changes nothing. Only the int-range cases set a handle size here, after
    // layout and before the drag.
    layout->ApplyAttributeList(c.attributes);
    auto mouse = [&](UINT msg, POINT pt) {
      // Button-up carries no button flags. Press and move report the left button held, as they
      // would during a real drag.
      fresh.SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    };
    // A move without a button sets only the cursor. The cursor shows whether a handle lies under
    // the press point, before any press is made.
    fresh.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(c.press.x, c.press.y));
    EXPECT_EQ(fresh.GetPaintManager()->GetCursor(), c.cursor);
    mouse(WM_LBUTTONDOWN, c.press);
    mouse(WM_MOUSEMOVE, c.moveTo);
    EXPECT_EQ(layout->GetPos(), c.duringDrag);
    mouse(WM_LBUTTONUP, c.moveTo);
    // For the shaded layout the size is applied here and not during the move: it stays 200 high
    // while dragging and becomes 160 high, 40 shorter, after release and layout.
    uitest::Layout(&fresh);
    EXPECT_EQ(layout->GetPos(), c.afterRelease);
  }
}

TEST_F(DuiLayout, RenderingShowsColoursImagesAndText) {
  std::string path = "/tmp/dui_layout_test_" + std::to_string(::getpid()) + ".png";
  ASSERT_TRUE(uitest::GrabToPng(&wnd, path));
  QImage img(QString::fromStdString(path));
  ASSERT_FALSE(img.isNull());
  // QImage's rgb() keeps alpha in the top byte, so masking to 24 bits compares the colour alone.
  auto at = [&](int x, int y) { return img.pixelColor(x, y).rgb() & 0xFFFFFF; };
  EXPECT_EQ(at(12, 47), 0x3366CCu);   // the button's colour from <Default>
  EXPECT_EQ(at(120, 60), 0x00AA00u);  // adj1
  EXPECT_EQ(at(305, 10), 0xFF0000u);  // the floating child above the title
  EXPECT_EQ(at(15, 95), 0xFFCC00u);   // the selected option
  // Nine-patch: corners keep their 10 pixels, edges and middle stretch.
  RECT np = Pos(L"ninepatch");
  // Four pixels in from either corner lies inside the 10-pixel red corners, however far the image
  // is stretched.
  EXPECT_EQ(at(np.left + 4, np.top + 4), 0xFF0000u);
  EXPECT_EQ(at(np.right - 4, np.bottom - 4), 0xFF0000u);
  // Halfway along the top, four pixels down, lies the stretched green edge.
  EXPECT_EQ(at((np.left + np.right) / 2, np.top + 4), 0x00FF00u);
  EXPECT_EQ(at((np.left + np.right) / 2, (np.top + np.bottom) / 2), 0x0000FFu);
  // A plain file name draws the whole image stretched over the control.
  RECT pl = Pos(L"plainimg");
  // The control is 30 wide like the image, so x + 1 falls in the red corner and x + 15 in the blue
  // middle.
  EXPECT_EQ(pl.right - pl.left, 30);
  EXPECT_EQ(at(pl.left + 1, pl.top + 1), 0xFF0000u);
  EXPECT_EQ(at(pl.left + 15, (pl.top + pl.bottom) / 2), 0x0000FFu);
  // Progress at 40 %: the filled part and the rest.
  RECT pr = Pos(L"prog");
  int w = pr.right - pr.left;
  // With 40 % filled, a point at 30 % of the width lies in the filled colour and a point at 60 %
  // in the rest, each clear of the boundary at 40 %.
  EXPECT_EQ(at(pr.left + w * 30 / 100, pr.top + 8), 0x22AA22u);
  EXPECT_EQ(at(pr.left + w * 60 / 100, pr.top + 8), 0xCCCCCCu);
  std::remove(path.c_str());
}

// Paints a bitmap it owns over its whole rectangle.
class Picture : public CControlUI {
public:
  explicit Picture(HBITMAP bitmap) : m_bitmap(bitmap) {}
  void PaintBkImage(HDC hDC) override {
    // The source rectangle is the whole image, so the bitmap is stretched over m_rcItem, and
    // m_rcPaint limits what is drawn.
    SIZE sz = CRenderEngine::GetImageSize(m_bitmap.get());
    CRenderEngine::DrawImage(hDC, m_bitmap.get(), m_rcItem, m_rcPaint, RECT{0, 0, sz.cx, sz.cy}, RECT{}, false);
  }

private:
  // Holds the bitmap for the control's lifetime, and the bitmap is released along with the
  // control.
  COwnedBitmap m_bitmap;
};

TEST_F(DuiLayout, OwnedBitmapsFromPixelsOrFilesAreDrawnAndFreedWithTheirHolder) {
  // 2 x 2 pixels: red, green / blue, half-transparent white.
  const DWORD pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
  HBITMAP fromPixels = CRenderEngine::CreateBitmap(2, 2, pixels);
  ASSERT_NE(fromPixels, nullptr);
  HBITMAP fromFile = CRenderEngine::LoadOwnedBitmap(L"np.png");
  ASSERT_NE(fromFile, nullptr);
  EXPECT_NE(fromFile, CRenderEngine::LoadImage(L"np.png"));  // a copy of its own, not the shared one
  EXPECT_EQ(CRenderEngine::GetImageSize(fromFile).cx, 30);
  auto* root = wnd.Find<CContainerUI>(L"root");
  struct Row {
    HBITMAP bitmap;
    RECT pos;
  } rows[] = {{fromPixels, RECT{200, 90, 240, 130}}, {fromFile, RECT{250, 90, 280, 120}}};
  for (const Row& row : rows) {
    auto* picture = new Picture(row.bitmap);
    picture->SetFloat(true);
    // Floating, with a fixed position and size, so each picture lands exactly on its row's
    // rectangle, whatever the root's own layout does.
    picture->SetFixedXY(SIZE{row.pos.left, row.pos.top});
    picture->SetFixedWidth(RectWidth(row.pos));
    picture->SetFixedHeight(RectHeight(row.pos));
    root->Add(picture);
  }
  uitest::Layout(&wnd);
  std::string path = "/tmp/dui_bitmap_test_" + std::to_string(::getpid()) + ".png";
  ASSERT_TRUE(uitest::GrabToPng(&wnd, path));
  QImage img(QString::fromStdString(path));
  std::remove(path.c_str());
  auto at = [&](int x, int y) { return img.pixelColor(x, y).rgb() & 0xFFFFFF; };
  // The 2 by 2 bitmap is stretched to 40 by 40, so each source pixel covers a 20 by 20 quarter.
  // (205, 95) is in the top-left quarter (red), (235, 95) in the top-right (green) and (205, 125)
  // in the bottom-left (blue).
  EXPECT_EQ(at(205, 95), 0xFF0000u);
  EXPECT_EQ(at(235, 95), 0x00FF00u);
  EXPECT_EQ(at(205, 125), 0x0000FFu);
  EXPECT_EQ(at(252, 92), 0xFF0000u);  // np.png's corner
  EXPECT_EQ(at(265, 105), 0x0000FFu);  // and its middle
  // The pictures free their bitmaps when the tree goes (the leak check sees the rest).
}

TEST(DuiBitmaps, SharedBitmapsStayAndNothingIsMadeOfNothing) {
  SetUpGui();
  const DWORD pixel = 0xFF123456;
  struct Row {
    const char* what;
    HBITMAP bitmap;
  } rows[] = {
      {"no width", CRenderEngine::CreateBitmap(0, 1, &pixel)},
      {"negative height", CRenderEngine::CreateBitmap(1, -1, &pixel)},
      {"no pixels", CRenderEngine::CreateBitmap(1, 1, nullptr)},
      {"missing file", CRenderEngine::LoadOwnedBitmap(L"missing.png")},
      {"no name", CRenderEngine::LoadOwnedBitmap(L"")},
  };
  // Each bad input gives null and allocates no bitmap.
  for (const Row& row : rows) EXPECT_EQ(row.bitmap, nullptr) << row.what;
  // Deleting a shared bitmap or null does nothing: the shared one still serves.
  HBITMAP shared = CRenderEngine::LoadImage(L"np.png");
  ASSERT_NE(shared, nullptr);
  // A bitmap from LoadImage belongs to the shared cache, so deleting it leaves the cached handle
  // usable, as the checks below show.
  CRenderEngine::DeleteBitmap(shared);
  CRenderEngine::DeleteBitmap(nullptr);
  EXPECT_EQ(CRenderEngine::LoadImage(L"np.png"), shared);
  EXPECT_EQ(CRenderEngine::GetImageSize(shared).cy, 30);
}

}  // namespace
