/*
 * Splits AT replies and separated texts, keeping no state between calls. ParseAtReply walks the
 * reply once and feeds four independent trackers on every character: result-code search, a line
 * builder, a quote collector and a comma handler. The comma handler reads the fields around each
 * unquoted comma with ScanFieldBackward and ScanFieldForward, which index the whole reply.
 */
#include "device/AtReply.h"

#include "device/AnsiText.h"

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool IsFieldStop(char c) {
  return c == '(' || c == ')' || c == ':' || c == ',' || c == '=';
}

bool IsTrimmedSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

}  // namespace

// Walks left from the comma, keeping quoted characters (stop characters included) and stopping at
// an unquoted stop character, a line end or the start of text; spaces are kept. Example: before
// the comma in "+CSQ: 23,99" it gathers "32 " and stops at ':', giving " 23". The result goes in
// front of whatever `field` already holds.
void ScanFieldBackward(const std::string& reply, std::size_t commaPos, std::string& field) {
  // Gathered back to front and turned round once, so a long field costs its length.
  std::string reversed;
  bool inQuotes = false;
  for (std::size_t k = commaPos; k-- > 0;) {
    char c = reply[k];
    if (inQuotes) {
      if (c == '"') inQuotes = false;
      else reversed += c;
    } else if (c == '"') {
      inQuotes = true;
    } else if (IsLineEnd(c) || IsFieldStop(c)) {
      break;
    } else {
      reversed += c;
    }
  }
  field.insert(field.begin(), reversed.rbegin(), reversed.rend());
}

// Example: after the comma in "23,99\r\nOK" it gathers "99" and returns 1 at the CR; a stop
// character or the end of the reply returns 0.
int ScanFieldForward(const std::string& reply, std::size_t commaPos, std::string& field) {
  bool inQuotes = false;
  for (std::size_t k = commaPos + 1; k < reply.size(); ++k) {
    char c = reply[k];
    if (inQuotes) {
      if (c == '"') inQuotes = false;
      else field += c;
    } else if (c == '"') {
      inQuotes = true;
    } else if (IsLineEnd(c)) {
      return 1;
    } else if (IsFieldStop(c)) {
      return 0;
    } else {
      field += c;
    }
  }
  return 0;
}

void ParseAtReply(const std::string& reply, std::vector<std::wstring>& resultCodes,
                  std::vector<std::wstring>& quotedStrings, std::vector<std::wstring>& fields,
                  std::vector<std::wstring>& lines) {
  const auto holds = [&](const char* text) { return reply.find(text) != std::string::npos; };
  if (holds("OK")) resultCodes.push_back(L"OK");
  else if (holds("ok")) resultCodes.push_back(L"ok");
  if (holds("ERROR")) resultCodes.push_back(L"ERROR");
  else if (holds("error")) resultCodes.push_back(L"error");

  std::string line;
  bool inLine = false;
  std::string quote;
  bool inQuotes = false;
  int commaCount = 0;  // 0: the next comma starts a new list of fields
  // A '+' since the last line end: a ':' then drops the text gathered so far, so
  // "+NAME:" prefixes vanish. Kept as the pass goes, so a long line costs its length.
  bool plusOnLine = false;

  for (std::size_t i = 0; i < reply.size(); ++i) {
    const char c = reply[i];

    if (!inLine) {
      if (!IsLineEnd(c)) {
        inLine = true;
        line += c;
      }
    } else if (IsLineEnd(c)) {
      lines.push_back(AnsiToWide(line));
      line.clear();
      inLine = false;
    } else if (c == ':') {
      if (plusOnLine) line.clear();
    } else {
      line += c;
    }
    if (IsLineEnd(c)) plusOnLine = false;
    else if (c == '+') plusOnLine = true;

    if (inQuotes) {
      if (c == '"') {
        quotedStrings.push_back(AnsiToWide(quote));
        inQuotes = false;
      } else {
        quote += c;
      }
      continue;
    }
    quote.clear();
    if (c == '"') {
      inQuotes = true;
    } else if (c == ',') {
      std::string forward;
      // A list's first comma adds the fields on both sides; later commas add only the field after,
      // the one before having been added already. Example: "1,2,3\r\n" gives "1", "2" (stop at
      // ',', count 1), then "3" (stop at CR, count back to 0).
      if (commaCount == 0) {
        std::string backward;
        ScanFieldBackward(reply, i, backward);
        int stoppedAtLineEnd = ScanFieldForward(reply, i, forward);
        fields.push_back(AnsiToWide(backward));
        fields.push_back(AnsiToWide(forward));
        commaCount = stoppedAtLineEnd ? 0 : 1;
      } else {
        int stoppedAtLineEnd = ScanFieldForward(reply, i, forward);
        fields.push_back(AnsiToWide(forward));
        commaCount = stoppedAtLineEnd ? 0 : commaCount + 1;
      }
    }
  }
}

// Example with ',': "a, b,,c," gives "a", "b", "", "c"; a trailing " " after the last comma would
// add one more empty piece, since it was non-empty before trimming.
void SplitStringByChar(const std::string& text, char separator, std::vector<std::wstring>& pieces) {
  const auto trimmed = [](const std::string& piece) {
    std::size_t begin = 0, end = piece.size();
    while (end > begin && IsTrimmedSpace(piece[end - 1])) --end;
    while (begin < end && IsTrimmedSpace(piece[begin])) ++begin;
    return piece.substr(begin, end - begin);
  };
  std::string piece;
  for (char c : text) {
    if (c == separator) {
      pieces.push_back(AnsiToWide(trimmed(piece)));
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(AnsiToWide(trimmed(piece)));
}
