/*
 * Tests ParseAtReply on a table of short replies and on megabyte lines, checks that it only
 * appends to the caller's lists, and tests the two field scanners and SplitStringByChar's trimming
 * and piece rules.
 */
#include "device/AtReply.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::wstring>;

// source names the case in failure messages; the four lists are what ParseAtReply must produce for
// reply, in the order of its parameters.
struct ReplyCase {
  const char* source;
  std::string reply;
  Texts codes, quoted, fields, lines;
};

// Parses into fresh empty lists so each comparison sees only this reply's output.
void ExpectParsed(const ReplyCase& c) {
  Texts codes, quoted, fields, lines;
  ParseAtReply(c.reply, codes, quoted, fields, lines);
  EXPECT_EQ(codes, c.codes) << c.source;
  EXPECT_EQ(quoted, c.quoted) << c.source;
  EXPECT_EQ(fields, c.fields) << c.source;
  EXPECT_EQ(lines, c.lines) << c.source;
}

}  // namespace

// Per the table, codes come from OK or ERROR, or their lower-case forms, found anywhere in the
// reply, upper case first. A line counts only once CR or LF ends it, so a last line without one
// yields its fields but no line. A ':' with a '+' earlier on the same line empties the line so
// far, and any other colon is dropped.
TEST(ParseAtReply, RepliesTable) {
  const ReplyCase cases[] = {
      {"empty reply", "", {}, {}, {}, {}},
      {"OK without line end", "OK", {L"OK"}, {}, {}, {}},
      {"signal quality", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", {L"OK"}, {}, {L" 20", L"99"}, {L" 20,99", L"OK"}},
      {"version in quotes", "\r\n+CGMR: \"V1.0\"\r\nOK\r\n", {L"OK"}, {L"V1.0"}, {}, {L" \"V1.0\"", L"OK"}},
      {"OK and ERROR", "\r\nOK\r\n\r\nERROR\r\n", {L"OK", L"ERROR"}, {}, {}, {L"OK", L"ERROR"}},
      {"lower-case ok only", "ok\r\n", {L"ok"}, {}, {}, {L"ok"}},
      {"lower-case error only", "+CME error: 10\r\n", {L"error"}, {}, {}, {L" 10"}},
      {"two fields without colon", "a,b\r\n", {}, {}, {L"a", L"b"}, {L"a,b"}},
      {"three fields without colon", "a,b,c\r\n", {}, {}, {L"a", L"b", L"c"}, {L"a,b,c"}},
      {"prefix alone", "+QXUD:\r\n", {}, {}, {}, {L""}},
      {"two lists of fields", "+X: 1,2\r\n+Y: 3,4\r\nOK\r\n", {L"OK"}, {}, {L" 1", L"2", L" 3", L"4"},
       {L" 1,2", L" 3,4", L"OK"}},
      {"quoted fields with commas", "+QXSN: 0,\"SN,1\"\r\n", {}, {L"SN,1"}, {L" 0", L"SN,1"},
       {L" 0,\"SN,1\""}},
      {"fields stop at brackets and equals", "+C: (1,2)=x\r\n", {}, {}, {L"1", L"2"}, {L" (1,2)=x"}},
      {"later colon after plus empties again", "+A: x:y\r\n", {}, {}, {}, {L"y"}},
      {"colon without plus is dropped", "time 12:30\r\n", {}, {}, {}, {L"time 1230"}},
      {"plus of an earlier line does not reach", "+A\r\nb:c\r\n", {}, {}, {}, {L"+A", L"bc"}},
      {"unmatched quote swallows the rest", "+X: \"abc,1,2\r\nOK\r\n", {L"OK"}, {}, {}, {L" \"abc,1,2", L"OK"}},
      {"last line without line end", "\r\n+CSQ: 5,6", {}, {}, {L" 5", L"6"}, {}},
      {"percent sign passes", "+Q: \"%s%n\"\r\n", {}, {L"%s%n"}, {}, {L" \"%s%n\""}},
      {"full-width exclamation bytes", "OK\xA3\xA1\r\n", {L"OK"}, {}, {}, {L"OK\uFFFD\uFFFD"}},
  };
  for (const ReplyCase& c : cases) ExpectParsed(c);
}

// Replies of a megabyte in one line, as a port that keeps talking delivers them: the
// same results as on short lines. Each took the parser minutes when it scanned back
// from every ':' or built a field one character at the front at a time.
TEST(ParseAtReply, MegabyteLinesGiveTheSameResults) {
  // With n at a million, a parser that rescans per character would take minutes. With a '+', the
  // million colons leave only "tail"; without one, they all vanish.
  const std::size_t n = 1000000;
  const std::string colons(n, ':');
  const std::string xs(n, 'x');
  const std::wstring wideXs(n, L'x');
  const ReplyCase cases[] = {
      {"plus and a million colons", "+" + colons + "tail\r\n", {}, {}, {}, {L"tail"}},
      {"a million colons without plus", "time " + colons + "\r\n", {}, {}, {}, {L"time "}},
      {"a million colons after a line with plus", "+A\r\nb" + colons + "c\r\n", {}, {}, {}, {L"+A", L"bc"}},
      {"a field of a million characters", xs + ",y\r\n", {}, {}, {wideXs, L"y"}, {wideXs + L",y"}},
  };
  for (const ReplyCase& c : cases) ExpectParsed(c);
}

// Each list starts with "old" and keeps it first, so the parser appends. The quoted "q" is also a
// field, and its line keeps the quotes.
TEST(ParseAtReply, AppendsWithoutEmptyingTheLists) {
  Texts codes{L"old"}, quoted{L"old"}, fields{L"old"}, lines{L"old"};
  ParseAtReply("\"q\",x\r\nOK\r\n", codes, quoted, fields, lines);
  EXPECT_EQ(codes, (Texts{L"old", L"OK"}));
  EXPECT_EQ(quoted, (Texts{L"old", L"q"}));
  EXPECT_EQ(fields, (Texts{L"old", L"q", L"x"}));
  EXPECT_EQ(lines, (Texts{L"old", L"\"q\",x", L"OK"}));
}

// Going back from the comma, the quotes are stripped and the ':' inside them kept; the scan stops
// at the ':' after "+R". Going forward, the scan stops at '=' and returns 0; stopped by a newline,
// it returns 1. Starting at index 2 of "ab,c", the backward scan reaches the start and gives "ab".
TEST(ScanField, StopsAndQuotes) {
  const std::string reply = "+R: \"a:b\",c d=e";
  std::string backward, forward;
  std::size_t comma = reply.find(',');
  ScanFieldBackward(reply, comma, backward);
  EXPECT_EQ(backward, " a:b");
  EXPECT_EQ(ScanFieldForward(reply, comma, forward), 0);
  EXPECT_EQ(forward, "c d");
  std::string tail;
  EXPECT_EQ(ScanFieldForward("1,2\n", 1, tail), 1);
  EXPECT_EQ(tail, "2");
  std::string atStart;
  ScanFieldBackward("ab,c", 2, atStart);
  EXPECT_EQ(atStart, "ab");
}

// Each piece is trimmed of blanks. An empty piece between separators is kept, but nothing follows
// a trailing separator: "a,b," gives two pieces and "," gives one. Each invalid byte becomes
// U+FFFD.
TEST(SplitStringByChar, PiecesTable) {
  struct Case { std::string text; Texts pieces; };
  const Case cases[] = {
      {"a, b ,,c", {L"a", L"b", L"", L"c"}},
      {"a,b,", {L"a", L"b"}},
      {"a, ", {L"a", L""}},
      {"", {}},
      {"\t x \r\n", {L"x"}},
      {",", {L""}},
      {"\xA3\xA1", {L"\uFFFD\uFFFD"}},
  };
  for (const Case& c : cases) {
    // Seeded with "kept" to show that SplitStringByChar appends rather than replaces.
    Texts pieces{L"kept"};
    SplitStringByChar(c.text, ',', pieces);
    Texts expected{L"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(pieces, expected) << c.text;
  }
}
