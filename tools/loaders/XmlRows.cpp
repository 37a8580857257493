/*
 * Reads an XML file into flat rows, one per child element of the root. Each row holds the element
 * name and its attributes, keyed by lower-cased name.
 */
#include "tools/loaders/XmlRows.h"

#include "platform/core/XmlText.h"

#include <cctype>
#include <fstream>
#include <tinyxml.h>

namespace loaders {

bool LoadXmlRows(const std::string& path, std::vector<XmlRow>* rows, std::string* error) {
  // The probe separates a file that cannot be read from one that fails to parse, so each case gets
  // its own message.
  std::ifstream probe(path);
  if (!probe) {
    *error = "cannot read " + path;
    return false;
  }
  TiXmlDocument document(path.c_str());
  if (!qm::LoadXmlFile(&document, path)) {
    *error = "cannot parse " + path + ": " + document.ErrorDesc();
    return false;
  }
  const TiXmlElement* root = document.FirstChildElement();
  if (root == nullptr) {
    *error = path + " has no root element";
    return false;
  }
  rows->clear();
  for (const TiXmlElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
    XmlRow row;
    row.element = e->Value();
    for (const TiXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
      std::string name = a->Name();
      // Lower-casing lets callers look up attribute names in one case. If two attributes differ
      // only in case, the later one wins.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      row.attributes[name] = a->Value();
    }
    rows->push_back(std::move(row));
  }
  return true;
}

}  // namespace loaders
