// Splitting of AT replies and of separated texts. No state; pure functions.
#pragma once
#include <string>
#include <vector>

// Cuts a reply in one pass into result codes ("OK"/"ok", then "ERROR"/"error"), quoted
// strings, comma-separated fields and lines (a "+NAME:" prefix removed). Entries are
// appended in the order found; the arrays are not emptied first. A last line without a
// line end and an unclosed quote are not appended.
void ParseAtReply(const std::string& reply, std::vector<std::wstring>& resultCodes,
                  std::vector<std::wstring>& quotedStrings, std::vector<std::wstring>& fields,
                  std::vector<std::wstring>& lines);

// The field before the comma at `commaPos` (quotes removed, stop characters ( ) CR LF : , =).
void ScanFieldBackward(const std::string& reply, std::size_t commaPos, std::string& field);
// The field after the comma at `commaPos`; 1 when the scan stopped at CR or LF, else 0.
int ScanFieldForward(const std::string& reply, std::size_t commaPos, std::string& field);

// Splits at `separator` into trimmed pieces (empty pieces kept; a last piece only when
// it held a character before trimming), appended to `pieces`.
void SplitStringByChar(const std::string& text, char separator, std::vector<std::wstring>& pieces);
