// What the custom controls take from the product's skin: the fonts they name and the
// images their looks describe (in the looks' own form), as the build lays them out.
#include "platform/core/Text.h"
#include "platform/dui/UIlib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace DuiLib;

namespace {

void UseBuildResources() {
  const char* bin = std::getenv("QM_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  CPaintManagerUI::SetResourcePath(qm::Utf8ToWide(bin).c_str());
}

TEST(SkinResources, TheMainWindowDefinesTheFontsOfTheCustomControls) {
  UseBuildResources();
  CPaintManagerUI pm;
  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(builder.Create(L"skin/xml/duilib.xml", nullptr, nullptr, &pm));
  ASSERT_NE(root, nullptr) << qm::WideToUtf8(builder.GetLastErrorMessage());
  // 5: value edit, slider row and pop titles; 8: picture card; 10: collocation list.
  for (int id : {5, 8, 10}) EXPECT_TRUE(pm.HasFont(id)) << "font " << id;
}

TEST(SkinResources, EveryImageTheCustomControlsNameIsThere) {
  UseBuildResources();
  const wchar_t* const looks[] = {
      // Value edit steppers.
      L"file='skin\\res\\bt_minus_n.png' ", L"file='skin\\res\\bt_minus_p.png' ",
      L"file='skin\\res\\bt_plus_n.png' ", L"file='skin\\res\\bt_plus_p.png' ",
      // Slider of a value-adjust module.
      L"file='skin\\res\\slider_gray.png' corner = '4,0,4,0'", L"file='skin\\res\\slider_blue_2.png' corner = '4,0,0,0''",
      L"file='skin\\res\\thumb_n.png'", L"file='skin\\res\\thumb_p.png'", L"file='skin\\res\\thumb_dis.png'",
      // Drawer bars and handles, normal, hot and pushed.
      L"file='skin\\res\\BKNDrawer.png' ", L"file='skin\\res\\BKHDrawer.png' ", L"file='skin\\res\\BKPDrawer.png' ",
      L"file='skin\\res\\VLNDrawer.png' ", L"file='skin\\res\\VLHDrawer.png' ", L"file='skin\\res\\VLPDrawer.png' ",
      L"file='skin\\res\\HUNDrawer.png' ", L"file='skin\\res\\HUHDrawer.png' ", L"file='skin\\res\\HUPDrawer.png' ",
      L"file='skin\\res\\VRNDrawer.png' ", L"file='skin\\res\\VRHDrawer.png' ", L"file='skin\\res\\VRPDrawer.png' ",
      L"file='skin\\res\\HDNDrawer.png' ", L"file='skin\\res\\HDHDrawer.png' ", L"file='skin\\res\\HDPDrawer.png' ",
  };
  const RECT rc{0, 0, 30, 30};
  for (const wchar_t* look : looks)
    EXPECT_TRUE(CRenderEngine::DrawImageString(nullptr, nullptr, rc, rc, look)) << qm::WideToUtf8(look);
}

}  // namespace
