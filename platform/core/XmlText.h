// TinyXML on text from outside. TinyXML 2.6 steps over a whole UTF-8 sequence at once, so
// a text that ends inside one is read past its end: past a zero byte into whatever the
// file holds after it, or on through the heap. The text it parses therefore ends at its
// first zero byte and has zero bytes to spare behind it. Header only: TinyXML is linked
// by the folders that read XML, not by this one.
#pragma once
#include <tinyxml.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

namespace qm {

// Zero bytes behind the text: the longest UTF-8 sequence TinyXML steps over is four bytes.
constexpr std::size_t XML_TEXT_SPARE_BYTES = 4;

// Parses the text into `doc`; false when TinyXML reports an error (see doc->ErrorDesc()).
inline bool ParseXmlText(TiXmlDocument* doc, std::string text, TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) {
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  text.append(XML_TEXT_SPARE_BYTES, '\0');
  doc->Parse(text.c_str(), nullptr, encoding);
  return !doc->Error();
}

// What TiXmlDocument::LoadFile does (line ends CR LF and CR read as LF), on padded text.
inline bool LoadXmlFile(TiXmlDocument* doc, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\r') {
      text += raw[i];
      continue;
    }
    text += '\n';
    if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
  }
  return ParseXmlText(doc, text);
}

}  // namespace qm
