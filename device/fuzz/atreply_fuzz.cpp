// The AT reply parser and the field splitter on whatever a module (or a noisy port) sends.
// The lines and result codes are checked against a plain restatement of the rules.
#include "device/AnsiText.h"
#include "device/AtReply.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Each line that ends in CR or LF; on it, a ':' with a '+' earlier on the line drops the
// text gathered so far, any other ':' but the line's first character is dropped.
std::vector<std::wstring> ExpectedLines(const std::string& reply) {
  std::vector<std::wstring> lines;
  std::string line;
  bool inLine = false, plusSeen = false;
  for (char c : reply) {
    if (IsLineEnd(c)) {
      if (inLine) lines.push_back(AnsiToWide(line));
      line.clear();
      inLine = plusSeen = false;
      continue;
    }
    if (c == ':' && inLine) {
      if (plusSeen) line.clear();
    } else {
      line += c;
    }
    inLine = true;
    if (c == '+') plusSeen = true;
  }
  return lines;
}

std::vector<std::wstring> ExpectedCodes(const std::string& reply) {
  std::vector<std::wstring> codes;
  const auto holds = [&](const char* text) { return reply.find(text) != std::string::npos; };
  if (holds("OK") || holds("ok")) codes.push_back(holds("OK") ? L"OK" : L"ok");
  if (holds("ERROR") || holds("error")) codes.push_back(holds("ERROR") ? L"ERROR" : L"error");
  return codes;
}

std::vector<std::wstring> ExpectedPieces(const std::string& text, char separator) {
  std::vector<std::wstring> pieces;
  const auto trimmed = [](const std::string& piece) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = piece.find_first_not_of(blanks);
    if (first == std::string::npos) return std::wstring();
    return AnsiToWide(piece.substr(first, piece.find_last_not_of(blanks) - first + 1));
  };
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    pieces.push_back(trimmed(text.substr(start, at - start)));
  if (start < text.size()) pieces.push_back(trimmed(text.substr(start)));
  return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string reply(reinterpret_cast<const char*>(data), size);
  std::vector<std::wstring> codes, quoted, fields, lines;
  ParseAtReply(reply, codes, quoted, fields, lines);
  qmfuzz::Check(lines == ExpectedLines(reply), "lines");
  qmfuzz::Check(codes == ExpectedCodes(reply), "result codes");

  if (!reply.empty()) {
    std::vector<std::wstring> pieces;
    SplitStringByChar(reply.substr(1), reply[0], pieces);
    qmfuzz::Check(pieces == ExpectedPieces(reply.substr(1), reply[0]), "split pieces");
  }
  return 0;
}
