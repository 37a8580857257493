// The rows of an XML list as the loaders read them: the root is the first element,
// the rows are its child elements in order, each with its attributes (names lower-cased).
#pragma once
#include <map>
#include <string>
#include <vector>

namespace loaders {

struct XmlRow {
  std::string element;
  std::map<std::string, std::string> attributes;
  // The attribute's value, or "" when the row has none.
  std::string Get(const std::string& lowerName) const {
    auto it = attributes.find(lowerName);
    return it == attributes.end() ? "" : it->second;
  }
};

// False with the reason when the file is missing or no XML document.
bool LoadXmlRows(const std::string& path, std::vector<XmlRow>* rows, std::string* error);

}  // namespace loaders
