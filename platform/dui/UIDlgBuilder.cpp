#include "platform/dui/UIDlgBuilder.h"

#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "platform/core/XmlText.h"
#include "platform/dui/UIContainer.h"
#include "platform/dui/UIControls.h"
#include "platform/dui/UIEdit.h"
#include "platform/dui/UIList.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cwchar>
#include <string>
#include <vector>

namespace DuiLib {

CControlUI* CDialogBuilder::CreateStockControl(LPCTSTR c) {
  auto is = [&](LPCTSTR n) { return EqualsNoCase(c, n); };
  if (is(L"Control")) return new CControlUI;
  if (is(L"Container")) return new CContainerUI;
  if (is(L"VerticalLayout")) return new CVerticalLayoutUI;
  if (is(L"HorizontalLayout")) return new CHorizontalLayoutUI;
  if (is(L"TabLayout")) return new CTabLayoutUI;
  if (is(L"Label") || is(L"Text")) return new CLabelUI;
  if (is(L"Button")) return new CButtonUI;
  if (is(L"Option")) return new COptionUI;
  if (is(L"CheckBox")) return new CCheckBoxUI;
  if (is(L"Edit")) return new CEditUI;
  if (is(L"RichEdit")) return new CRichEditUI;
  if (is(L"Progress")) return new CProgressUI;
  if (is(L"Slider")) return new CSliderUI;
  if (is(L"List")) return new CListUI;
  if (is(L"ListHeader")) return new CListHeaderUI;
  if (is(L"ListHeaderItem")) return new CListHeaderItemUI;
  if (is(L"ListTextElement")) return new CListTextElementUI;
  if (is(L"ListLabelElement")) return new CListLabelElementUI;
  if (is(L"ScrollBar")) return new CScrollBarUI;
  return nullptr;
}

namespace {

CDuiString W(const char* s) { return qm::Utf8ToWide(s ? s : ""); }

int IntAttr(const TiXmlElement* e, const char* name, int def) {
  const char* v = e->Attribute(name);
  return v ? ParseInt(W(v).c_str()) : def;
}

bool BoolAttr(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v && EqualsNoCase(W(v).c_str(), L"true");
}

void ParseWindow(const TiXmlElement* win, CPaintManagerUI* pm) {
  if (!pm) return;
  for (const TiXmlAttribute* a = win->FirstAttribute(); a; a = a->Next()) {
    CDuiString name = W(a->Name()), value = W(a->Value());
    auto is = [&](LPCTSTR n) { return EqualsNoCase(name.c_str(), n); };
    if (is(L"size")) {
      SIZE sz = ParseSize(value.c_str());
      pm->SetInitSize(sz.cx, sz.cy);
    } else if (is(L"sizebox")) {
      pm->SetSizeBox(ParseRect(value.c_str()));
    } else if (is(L"caption")) {
      pm->SetCaptionRect(ParseRect(value.c_str()));
    } else if (is(L"roundcorner")) {
      SIZE sz = ParseSize(value.c_str());
      pm->SetRoundCorner(sz.cx, sz.cy);
    } else if (is(L"mininfo")) {
      SIZE sz = ParseSize(value.c_str());
      pm->SetMinInfo(sz.cx, sz.cy);
    } else if (is(L"maxinfo")) {
      SIZE sz = ParseSize(value.c_str());
      pm->SetMaxInfo(sz.cx, sz.cy);
    } else if (is(L"defaultfontcolor")) {
      pm->SetDefaultFontColor(ParseColor(value.c_str()));
    } else if (is(L"disabledfontcolor")) {
      pm->SetDefaultDisabledColor(ParseColor(value.c_str()));
    } else if (is(L"selectedcolor")) {
      pm->SetDefaultSelectedBkColor(ParseColor(value.c_str()));
    } else if (is(L"dpi")) {
      pm->SetDPI(ParseInt(value.c_str()));
    }
  }
  for (const TiXmlElement* e = win->FirstChildElement(); e; e = e->NextSiblingElement()) {
    CDuiString tag = W(e->Value());
    if (EqualsNoCase(tag.c_str(), L"Font")) {
      int id = IntAttr(e, "id", -1);
      CDuiString face = W(e->Attribute("name"));
      int size = IntAttr(e, "size", 12);
      bool bold = BoolAttr(e, "bold"), underline = BoolAttr(e, "underline"), italic = BoolAttr(e, "italic");
      if (id >= 0) pm->AddFont(id, face.c_str(), size, bold, underline, italic);
      if (BoolAttr(e, "default")) pm->SetDefaultFont(face.c_str(), size, bold, underline, italic);
    } else if (EqualsNoCase(tag.c_str(), L"Default")) {
      CDuiString name = W(e->Attribute("name")), value = W(e->Attribute("value"));
      if (!name.empty()) pm->AddDefaultAttributeList(name.c_str(), value.c_str());
    }
  }
}

bool IsSettingTag(const CDuiString& tag) {
  static const LPCTSTR kTags[] = {L"Font", L"Default", L"Image", L"Include", L"Style"};
  for (LPCTSTR t : kTags)
    if (EqualsNoCase(tag.c_str(), t)) return true;
  return false;
}

bool Join(CControlUI* pParent, CControlUI* control) {
  auto* container = static_cast<IContainerUI*>(pParent->GetInterface(L"IContainer"));
  return container && container->Add(control);
}

// Defaults of the tag, then the element's own attributes, with the manager lent for
// the while (fonts, DPI, option groups) and the parent kept.
void ApplyAttributes(const TiXmlElement* node, const CDuiString& tag, CControlUI* control, CPaintManagerUI* pm) {
  CControlUI* parent = control->GetParent();
  if (pm) {
    control->SetManager(pm, parent, false);
    if (LPCTSTR defaults = pm->GetDefaultAttributeList(tag.c_str())) control->ApplyAttributeList(defaults);
  }
  for (const TiXmlAttribute* a = node->FirstAttribute(); a; a = a->Next())
    control->SetAttribute(W(a->Name()).c_str(), W(a->Value()).c_str());
  if (pm) control->SetManager(nullptr, parent, false);
}

CDuiString TooManyElements() { return L"skin refused: more than " + std::to_wstring(SKIN_ELEMENTS_MAX) + L" elements"; }

// The parser of the XML library recurses once per level and overflows the stack near
// 35,000 levels; each level is an element, and every element starts with '<' and a name
// character, so a text with few of these pairs cannot be that deep.
std::size_t ElementStarts(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const unsigned char next = static_cast<unsigned char>(text[i + 1]);
    if (text[i] == '<' && (std::isalpha(next) || next == '_' || next >= 0x7F)) ++count;
  }
  return count;
}

// Levels of elements under `root`, itself included; walked without recursion.
int NestingLevels(const TiXmlElement* root) {
  int deepest = 0, level = 1;
  const TiXmlElement* e = root;
  for (;;) {
    deepest = std::max(deepest, level);
    if (const TiXmlElement* child = e->FirstChildElement()) {
      e = child;
      ++level;
      continue;
    }
    while (e != root && !e->NextSiblingElement()) {
      e = e->Parent()->ToElement();
      --level;
    }
    if (e == root) return deepest;
    e = e->NextSiblingElement();
  }
}

// One build: where its controls go and how many it has built. A tag may build many
// controls (a composite control builds its parts, an attribute may build more), so the
// bound on elements is a bound on the controls built.
struct BuildRun {
  CPaintManagerUI* pm = nullptr;
  IDialogBuilderCallback* callback = nullptr;
  std::size_t createdBefore = CControlUI::CreatedOnThisThread();
  std::vector<CControlUI*> joinedToParent;  // the top-level controls the caller's parent took

  bool OverLimit() const { return CControlUI::CreatedOnThisThread() - createdBefore > SKIN_ELEMENTS_MAX; }
};

CControlUI* Parse(const TiXmlElement* parentNode, CControlUI* pParent, BuildRun& run, bool topLevel) {
  CPaintManagerUI* pm = run.pm;
  // A parent already in a window initialises what joins it: such controls join after
  // their attributes, as the controls of a whole skin are initialised after theirs.
  const bool parentLive = pParent && pParent->GetManager();
  CControlUI* first = nullptr;
  for (const TiXmlElement* node = parentNode->FirstChildElement(); node; node = node->NextSiblingElement()) {
    if (run.OverLimit()) break;
    CDuiString tag = W(node->Value());
    if (IsSettingTag(tag)) continue;
    CControlUI* control = CDialogBuilder::CreateStockControl(tag.c_str());
    if (!control && run.callback) control = run.callback->CreateControl(tag.c_str());
    if (!control) continue;
    // Children first, then the control joins its parent, then its own attributes.
    if (node->FirstChildElement()) Parse(node, control, run, false);
    if (pParent && !parentLive && !Join(pParent, control)) {
      delete control;
      continue;
    }
    if (!pParent && first) {
      // Without a parent only the first control is handed back; no one would own the rest.
      delete control;
      continue;
    }
    ApplyAttributes(node, tag, control, pm);
    if (parentLive && !Join(pParent, control)) {
      delete control;
      continue;
    }
    if (topLevel && pParent) run.joinedToParent.push_back(control);
    if (!first) first = control;
  }
  return first;
}

// Takes back what a refused build gave: the first control, or what joined the parent
// (a control the parent placed in a part of its own stays with it, which owns it).
void Undo(BuildRun& run, CControlUI* pParent, CControlUI* first) {
  if (!pParent) {
    delete first;
    return;
  }
  auto* container = static_cast<IContainerUI*>(pParent->GetInterface(L"IContainer"));
  for (CControlUI* control : run.joinedToParent) container->Remove(control);
}

}  // namespace

CControlUI* CDialogBuilder::Create(LPCTSTR xml, LPCTSTR, IDialogBuilderCallback* pCallback,
                                   CPaintManagerUI* pManager, CControlUI* pParent) {
  m_sError.clear();
  if (!xml || !*xml) {
    m_sError = L"no skin given";
    return nullptr;
  }
  TiXmlDocument doc;
  CDuiString text = xml;
  std::string content;
  if (text[0] == L'<') {
    content = qm::WideToUtf8(text);
  } else {
    CDuiString path = text;
    for (auto& ch : path)
      if (ch == L'\\') ch = L'/';
    if (path[0] != L'/') path = CPaintManagerUI::GetResourcePath() + path;
    if (!qm::ReadFile(qm::WideToUtf8(path), &content)) {
      m_sError = L"cannot read " + path;
      return nullptr;
    }
  }
  if (ElementStarts(content) > SKIN_ELEMENTS_MAX) {
    m_sError = TooManyElements();
    return nullptr;
  }
  if (!qm::ParseXmlText(&doc, content, TIXML_ENCODING_UTF8)) {
    m_sError = W(doc.ErrorDesc());
    return nullptr;
  }
  const TiXmlElement* root = doc.RootElement();
  if (!root) {
    m_sError = L"empty skin";
    return nullptr;
  }
  if (NestingLevels(root) > SKIN_NESTING_MAX_LEVELS) {
    m_sError = L"skin refused: elements nested deeper than " + std::to_wstring(SKIN_NESTING_MAX_LEVELS) + L" levels";
    return nullptr;
  }
  CControlUI* first = nullptr;
  BuildRun run;
  run.pm = pManager;
  run.callback = pCallback;
  if (EqualsNoCase(W(root->Value()).c_str(), L"Window")) {
    ParseWindow(root, pManager);
    first = Parse(root, pParent, run, true);
  } else {
    // A skin fragment: the root element itself is the control.
    TiXmlElement holder("Holder");
    holder.InsertEndChild(*root);
    first = Parse(&holder, pParent, run, true);
  }
  if (run.OverLimit()) {
    Undo(run, pParent, first);
    m_sError = TooManyElements();
    return nullptr;
  }
  if (!first) m_sError = L"no control in the skin";
  return first;
}

}  // namespace DuiLib
