// A run on a display can ask for a picture of its first window through the environment.
#include "platform/core/Paths.h"
#include "platform/dui/tests/TestWindow.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>

using namespace duitest;

TEST(DuiGrab, TheFirstWindowShownIsSavedWhereTheEnvironmentSays) {
  std::string path = "/tmp/qm_dui_grab_test_" + std::to_string(::getpid()) + ".png";
  std::remove(path.c_str());
  ::setenv("QM_DUI_GRAB_PNG", path.c_str(), 1);
  SetUpGui();
  TestWindow wnd(L"test_small.xml");
  wnd.Create(nullptr, L"grab", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
  ASSERT_TRUE(ProcessGuiEvents(10000, [&] { return qm::FileExists(path); }));
  ProcessGuiEvents(100);
  QImage img(QString::fromStdString(path));
  EXPECT_EQ(img.width(), 200);
  EXPECT_EQ(img.height(), 120);
  EXPECT_EQ(img.pixelColor(5, 5).rgb() & 0xFFFFFF, 0x334455u);  // the root's colour
  std::remove(path.c_str());
}
