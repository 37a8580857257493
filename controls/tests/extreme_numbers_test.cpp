// Every numeric attribute of every tag, the library's and the custom controls', at the
// ends of int's range, one attribute per skin: each skin is built into a window kept for
// its tag, laid out, painted and driven (pointer, wheel, keys). The window's own numbers
// (its attributes and its fonts') get a window per value. A sum or difference of
// geometry that leaves int's range stops the sanitized build here.
#include "controls/tests/support/SkinHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ctltest;

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;
// The swept control and its first child (or part).
constexpr std::size_t kMaxTargets = 2;

const std::wstring kMax = L"2147483647";
const std::wstring kMin = L"-2147483648";

enum class Kind { Number, Pair, Rect, Image, ScrollBarStyle };

struct Attribute {
  const wchar_t* name;
  Kind kind;
};

// Attributes a tag does not know are passed over by it, so each tag gets every row.
constexpr Attribute kAttributes[] = {
    // Every control's.
    {L"pos", Kind::Rect}, {L"padding", Kind::Rect}, {L"width", Kind::Number}, {L"height", Kind::Number},
    {L"minwidth", Kind::Number}, {L"minheight", Kind::Number}, {L"maxwidth", Kind::Number},
    {L"maxheight", Kind::Number}, {L"bordersize", Kind::Number}, {L"bordersize", Kind::Rect},
    {L"borderround", Kind::Pair}, {L"bkimage", Kind::Image},
    // Text, containers, layouts and lists.
    {L"font", Kind::Number}, {L"textpadding", Kind::Rect}, {L"inset", Kind::Rect}, {L"childpadding", Kind::Number},
    {L"sepwidth", Kind::Number}, {L"sepheight", Kind::Number}, {L"selectedid", Kind::Number},
    {L"itemfont", Kind::Number}, {L"itemtextpadding", Kind::Rect}, {L"vscrollbarstyle", Kind::ScrollBarStyle},
    {L"hscrollbarstyle", Kind::ScrollBarStyle},
    // Values: progress, slider, scroll bar, edit.
    {L"min", Kind::Number}, {L"max", Kind::Number}, {L"value", Kind::Number}, {L"step", Kind::Number},
    {L"thumbsize", Kind::Pair}, {L"linesize", Kind::Number}, {L"range", Kind::Number}, {L"maxchar", Kind::Number},
    // The custom controls' own.
    {L"childminheight", Kind::Number}, {L"childminwidth", Kind::Number}, {L"childheight", Kind::Number},
    {L"childwidth", Kind::Number}, {L"adj_min_top", Kind::Number}, {L"adj_min_bottom", Kind::Number},
    {L"adj_min_left", Kind::Number}, {L"adj_min_right", Kind::Number}, {L"cst_num_max", Kind::Number},
    {L"cst_num_min", Kind::Number}, {L"Tab_H_max", Kind::Number}, {L"H_V_num", Kind::Pair},
    {L"Seat_1", Kind::Pair},
};

struct Tag {
  const wchar_t* tag;
  const wchar_t* name;  // some custom controls build by their name
};

constexpr Tag kTags[] = {
    {L"Control", L"t"}, {L"Container", L"t"}, {L"VerticalLayout", L"t"}, {L"HorizontalLayout", L"t"},
    {L"TabLayout", L"t"}, {L"Label", L"t"}, {L"Button", L"t"}, {L"Option", L"t"}, {L"CheckBox", L"t"},
    {L"Edit", L"t"}, {L"RichEdit", L"t"}, {L"Progress", L"t"}, {L"Slider", L"t"}, {L"List", L"t"},
    {L"ListHeader", L"t"}, {L"ListHeaderItem", L"t"}, {L"ListTextElement", L"t"}, {L"ListLabelElement", L"t"},
    {L"ScrollBar", L"t"},
    {L"Cst_Drawer", L"t"}, {L"Cst_Button", L"t"}, {L"Cst_Label", L"t"}, {L"Cst_H_CenterLayout", L"dse_1"},
    {L"Cst_V_CenterLayout", L"dse_4"}, {L"Cst_HPopCard", L"t"}, {L"Cst_VPop", L"t"}, {L"Cst_TabCo", L"tab_set"},
    {L"Cst_TabCo", L"P2_edit_tab"}, {L"Cst_V_H_AdjLayout", L"t"}, {L"Cst_ValueEdit", L"t"}, {L"Cst_Edit", L"t"},
    {L"Cst_ValAdjModual", L"t"}, {L"Cst_TxVAM", L"t"}, {L"Cst_H4V3CO", L"t"}, {L"ControlEx", L"t"},
    {L"Cst_Pic_Card", L"t"}, {L"Cst_Option", L"t"}, {L"ZV_Collocation_List", L"t"},
};

std::vector<std::wstring> ValuesOf(Kind kind) {
  const std::wstring rects[] = {kMax + L"," + kMax + L"," + kMax + L"," + kMax,
                                kMin + L"," + kMin + L"," + kMin + L"," + kMin,
                                kMin + L"," + kMin + L"," + kMax + L"," + kMax,
                                kMax + L"," + kMax + L"," + kMin + L"," + kMin};
  switch (kind) {
    case Kind::Number: return {kMax, kMin};
    case Kind::Pair: return {kMax + L"," + kMax, kMin + L"," + kMin, kMin + L"," + kMax};
    case Kind::Rect: return {rects[0], rects[1], rects[2], rects[3]};
    case Kind::Image: {
      std::vector<std::wstring> out;
      for (const wchar_t* part : {L"dest", L"source", L"corner"})
        for (const std::wstring& rc : {rects[0], rects[2]}) out.push_back(L"file='np.png' " + std::wstring(part) + L"='" + rc + L"'");
      return out;
    }
    case Kind::ScrollBarStyle: return {L"linesize='" + kMax + L"'", L"linesize='" + kMin + L"'",
                                       L"range='" + kMax + L"' value='" + kMax + L"'", L"range='" + kMin + L"'"};
  }
  return {};
}

// Puts the skin in place of the last one in the host's layout; false when the builder
// refused it.
bool Show(SkinHost* host, const std::wstring& skin) {
  auto* root = host->Find<CContainerUI>(L"host_root");
  root->RemoveAll();
  CDialogBuilder builder;
  return builder.Create(skin.c_str(), nullptr, host, host->GetPaintManager(), root) != nullptr;
}

// The tag between two neighbours, with two children, a text and scroll bars: what the
// layout, the painting and the scrolling of a container reach.
std::wstring SkinOf(const Tag& tag, const std::wstring& attribute, const std::wstring& value) {
  return std::wstring(L"<VerticalLayout><Cst_Edit name=\"e\"/><") + tag.tag + L" name=\"" + tag.name +
         L"\" text=\"c\" vscrollbar=\"true\" hscrollbar=\"true\" " + attribute + L"=\"" + value + L"\">" +
         L"<Cst_Label name=\"P_1\" text=\"c\"/><Button name=\"btn1\" text=\"b\"/></" + tag.tag + L">" +
         L"<Label text=\"after\"/></VerticalLayout>";
}

TEST(ExtremeNumbers, EveryNumericAttributeOfEveryTagIsLaidOutPaintedAndDriven) {
  const char* skins = std::getenv("QM_CONTROLS_TEST_SKINS");  // the images
  CPaintManagerUI::SetResourcePath(qm::Utf8ToWide(skins ? skins : ".").c_str());
  int swept = 0;
  for (const Tag& tag : kTags) {
    // Where a sanitizer stops the run, the last tag named is the one.
    std::printf("sweeping <%s name=\"%s\">\n", qm::WideToUtf8(tag.tag).c_str(), qm::WideToUtf8(tag.name).c_str());
    std::fflush(stdout);
    // One window for the tag's skins.
    auto host = OpenSkin(L"", kWidth, kHeight);
    ASSERT_TRUE(host);
    ASSERT_TRUE(uitest::WaitUntilActive(host.get(), 10000));
    for (const Attribute& attribute : kAttributes) {
      for (const std::wstring& value : ValuesOf(attribute.kind)) {
        const std::wstring skin = SkinOf(tag, attribute.name, value);
        SCOPED_TRACE(qm::WideToUtf8(skin));
        ASSERT_TRUE(Show(host.get(), skin));
        host->Layout();
        auto* skinRoot = static_cast<CContainerUI*>(host->First());
        uitest::DriveControls(host.get(), skinRoot->GetItemAt(1), kMaxTargets);
        ASSERT_TRUE(host->IsCreated());
        ++swept;
      }
    }
    host->DestroyWindow();
  }
  EXPECT_GT(swept, 3500);
}

// The numbers of the <Window> tag, whose size the host otherwise sets.
constexpr Attribute kWindowAttributes[] = {
    {L"caption", Kind::Rect}, {L"sizebox", Kind::Rect}, {L"size", Kind::Pair}, {L"mininfo", Kind::Pair},
    {L"maxinfo", Kind::Pair}, {L"roundcorner", Kind::Pair}, {L"dpi", Kind::Number},
};

// A window of the sweep's size with one attribute of its own, or one <Font>; the controls
// take the fonts by these ids, the edit the default one.
std::vector<WindowSkin> WindowSkins() {
  const std::wstring size = L"size=\"" + std::to_wstring(kWidth) + L"," + std::to_wstring(kHeight) + L"\"";
  std::vector<WindowSkin> out;
  for (const Attribute& attribute : kWindowAttributes) {
    const std::wstring own = std::wstring(attribute.name) == L"size" ? L"" : size + L" ";
    for (const std::wstring& value : ValuesOf(attribute.kind))
      out.push_back({own + attribute.name + L"=\"" + value + L"\"", L""});
  }
  for (const std::wstring& value : ValuesOf(Kind::Number)) {
    out.push_back({size, L"<Font id=\"" + value + L"\" name=\"DejaVu Sans\" size=\"12\"/>"});
    out.push_back({size, L"<Font id=\"1\" name=\"DejaVu Sans\" size=\"" + value + L"\"/>"});
    out.push_back({size, L"<Font id=\"2\" name=\"DejaVu Sans\" size=\"" + value + L"\" default=\"true\"/>"});
  }
  return out;
}

TEST(ExtremeNumbers, EveryNumberOfTheWindowAndItsFontsIsLaidOutPaintedAndClicked) {
  const std::wstring controls =
      L"<VerticalLayout vscrollbar=\"true\" hscrollbar=\"true\" inset=\"4,4,4,4\" childpadding=\"2\">"
      L"<Button name=\"b\" text=\"b\" font=\"1\"/><Label text=\"l\" font=\"" + kMax + L"\"/>"
      L"<Cst_Edit name=\"e\" text=\"e\"/><Option text=\"o\" height=\"30\"/></VerticalLayout>";
  int swept = 0;
  for (const WindowSkin& window : WindowSkins()) {
    SCOPED_TRACE(qm::WideToUtf8(window.attributes + L" " + window.settings));
    // Where a sanitizer stops the run, the last window named is the one.
    std::printf("window %s %s\n", qm::WideToUtf8(window.attributes).c_str(), qm::WideToUtf8(window.settings).c_str());
    std::fflush(stdout);
    auto host = OpenSkin(controls, window);
    ASSERT_TRUE(host);
    // A window the skin made larger than the sweep's is held at the sweep's size before
    // it is first painted: Qt's largest window needs a backing store of gigabytes.
    const SIZE client = host->GetPaintManager()->GetClientSize();
    if (client.cx > kWidth || client.cy > kHeight) {
      host->GetPaintManager()->SetMinInfo(0, 0);
      host->ResizeClient(kWidth, kHeight);
    }
    ASSERT_TRUE(uitest::WaitUntilActive(host.get(), 10000));
    uitest::DriveControls(host.get(), host->GetPaintManager()->GetRoot(), 8);
    ASSERT_TRUE(host->IsCreated());
    host->DestroyWindow();
    ++swept;
  }
  EXPECT_EQ(swept, 28);
}

}  // namespace
