// The picture control: its skin's background image, a bitmap of its own, and that
// bitmap's end with the control (this test runs with leak detection on).
#include "controls/PictureControl.h"
#include "controls/tests/support/ControlsTestWindow.h"

#include <gtest/gtest.h>

using namespace ctltest;

namespace {

// 2 x 2 pixels: red, green / blue, white.
const DWORD kPixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

TEST(PictureControl, AnswersItsNamesAndFreesItsBitmapWhenReplacedAndWhenDestroyed) {
  SetUpGui();
  auto* picture = new UIControlEx;
  EXPECT_EQ(picture->GetClass(), std::wstring(L"UIControlEx"));
  EXPECT_EQ(picture->GetInterface(L"controlex"), picture);
  EXPECT_EQ(picture->GetBitmap(), nullptr);
  EXPECT_EQ(picture->GetBitmapPart(), RECT{});
  picture->SetBitmap(CRenderEngine::CreateBitmap(2, 2, kPixels), RECT{0, 0, 2, 2});
  picture->SetBitmap(CRenderEngine::CreateBitmap(2, 2, kPixels), RECT{0, 0, 1, 1});  // the first one is freed
  EXPECT_EQ(picture->GetBitmapPart(), (RECT{0, 0, 1, 1}));
  delete picture;  // and the second with the control
}

class PictureWindow : public ::testing::Test {
protected:
  void SetUp() override {
    SetUpGui();
    ASSERT_TRUE(wnd.Open());
  }
  DWORD PixelIn(LPCTSTR name, int dx, int dy) {
    RECT rc = wnd.Find<CControlUI>(name)->GetPos();
    return uitest::PixelAt(&wnd, POINT{rc.left + dx, rc.top + dy});
  }
  ControlsTestWindow wnd{L"pictures.xml"};
};

TEST_F(PictureWindow, TheSkinsImageShowsUntilABitmapPartCoversTheControl) {
  auto* picture = wnd.Find<UIControlEx>(L"bmppic");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(PixelIn(L"skinpic", 2, 2), 0xFFFF0000u);  // np.png's corner
  EXPECT_EQ(PixelIn(L"skinpic", 15, 15), 0xFF0000FFu);  // and its middle
  EXPECT_EQ(PixelIn(L"bmppic", 2, 2), 0xFFFF0000u);
  struct Case {
    RECT part;
    DWORD colour;
  } cases[] = {{RECT{1, 0, 2, 1}, 0xFF00FF00}, {RECT{0, 1, 1, 2}, 0xFF0000FF}};
  for (const Case& c : cases) {
    picture->SetBitmap(CRenderEngine::CreateBitmap(2, 2, kPixels), c.part);
    for (POINT at : {POINT{1, 1}, POINT{20, 20}, POINT{38, 38}}) EXPECT_EQ(PixelIn(L"bmppic", at.x, at.y), c.colour);
  }
  // The window's tree frees the last bitmap.
}

}  // namespace
