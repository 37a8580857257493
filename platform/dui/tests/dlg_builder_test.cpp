// The skin builder on hostile skins: every control it builds is attached or freed, and
// skins nested too deep are refused before anything recurses through them. This test
// runs with leak detection on.
#include "platform/dui/UIlib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
static bool LeaksFound() { return __lsan_do_recoverable_leak_check() != 0; }
#else
static bool LeaksFound() { return false; }
#endif

using namespace DuiLib;

namespace {

// Each layout builds its two scroll bars as well: three controls an element.
std::wstring ScrollingLayouts(int count) {
  std::wstring xml = L"<Window><VerticalLayout>";
  for (int i = 0; i < count; ++i) xml += L"<VerticalLayout vscrollbar=\"true\" hscrollbar=\"true\"/>";
  return xml + L"</VerticalLayout></Window>";
}

std::wstring Nested(int levels) {
  std::wstring xml = L"<Window>";
  for (int i = 0; i < levels; ++i) xml += L"<VerticalLayout>";
  for (int i = 0; i < levels; ++i) xml += L"</VerticalLayout>";
  return xml + L"</Window>";
}

TEST(DuiDialogBuilder, EveryControlBuiltIsAttachedOrFreed) {
  struct Case {
    const char* name;
    std::wstring xml;
    const wchar_t* rootName;  // null: nothing built
  };
  const Case cases[] = {
      {"two top-level controls", L"<Window><Label name=\"first\"/><VerticalLayout><Button/><Label/></VerticalLayout></Window>",
       L"first"},
      {"children of a control that holds none", L"<Window><Label name=\"lb\"><Button/><Edit/></Label></Window>", L"lb"},
      {"refused as too deep", Nested(SKIN_NESTING_MAX_LEVELS + 1), nullptr},
      {"refused as building too many controls", ScrollingLayouts(4000), nullptr},
  };
  for (const Case& c : cases) {
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(builder.Create(c.xml.c_str()));
    if (c.rootName) {
      ASSERT_NE(root, nullptr) << c.name;
      EXPECT_EQ(root->GetName(), c.rootName) << c.name;
    } else {
      EXPECT_EQ(root, nullptr) << c.name;
    }
    root.reset();
    EXPECT_FALSE(LeaksFound()) << c.name;
  }
}

TEST(DuiDialogBuilder, RefusesSkinsNestedBeyondTheBound) {
  struct Case {
    int levels;
    const wchar_t* error;  // null: built
  };
  const Case cases[] = {
      {SKIN_NESTING_MAX_LEVELS - 1, nullptr},  // the <Window> element is a level of its own
      {SKIN_NESTING_MAX_LEVELS, L"skin refused: elements nested deeper than 100 levels"},
      {30000, L"skin refused: more than 10000 elements"},
  };
  // The controls built count, not only the elements: 3000 elements build 9000, 4000 build 12000.
  CDialogBuilder counting;
  EXPECT_NE(std::unique_ptr<CControlUI>(counting.Create(ScrollingLayouts(3000).c_str())), nullptr);
  EXPECT_EQ(std::unique_ptr<CControlUI>(counting.Create(ScrollingLayouts(4000).c_str())), nullptr);
  EXPECT_EQ(counting.GetLastErrorMessage(), L"skin refused: more than 10000 elements");
  for (const Case& c : cases) {
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(builder.Create(Nested(c.levels).c_str()));
    if (!c.error) {
      EXPECT_NE(root, nullptr) << c.levels;
      EXPECT_EQ(builder.GetLastErrorMessage(), L"") << c.levels;
    } else {
      EXPECT_EQ(root, nullptr) << c.levels;
      EXPECT_EQ(builder.GetLastErrorMessage(), c.error) << c.levels;
    }
  }
}

TEST(DuiDialogBuilder, SaysWhyItBuiltNothing) {
  struct Case {
    const wchar_t* xml;
    const wchar_t* error;
  };
  const Case cases[] = {
      {L"", L"no skin given"},
      {L"<Window><Unknown><Label/></Unknown></Window>", L"no control in the skin"},
      {L"<Dabel name=\"msg\"/>", L"no control in the skin"},
  };
  for (const Case& c : cases) {
    CDialogBuilder builder;
    EXPECT_EQ(builder.Create(c.xml), nullptr) << c.xml;
    EXPECT_EQ(builder.GetLastErrorMessage(), c.error) << c.xml;
  }
}

TEST(DuiDialogBuilder, ReadsNothingPastTheEndOfTheSkinText) {
  // The text ends at the zero byte, inside a UTF-8 sequence; what follows is not the skin.
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "qm_dlg_builder_cut_skin.xml";
  std::ofstream(path, std::ios::binary) << std::string("<Window><Label name=\"a\" text=\"x\xD4") + '\0' + "\"/></Window>";
  CDialogBuilder builder;
  std::unique_ptr<CControlUI> root(builder.Create(path.wstring().c_str()));
  std::filesystem::remove(path);
  EXPECT_EQ(root, nullptr);
  EXPECT_NE(builder.GetLastErrorMessage(), L"");
}

}  // namespace
