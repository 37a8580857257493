#include "app/CommandLine.h"

#include <gtest/gtest.h>


using qm::console::ConsoleOptions;
using qm::console::ParseOptions;
using qm::console::SplitCmdLine;

TEST(SplitCmdLine, CutsAtEveryBlankBeforeADash) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> tokens;
  };
  const Case cases[] = {
      {L"", {}},
      {L"-s", {L"-s"}},
      {L"-p=3 -m=1 -f=/fw/prog.mbn", {L"-p=3", L"-m=1", L"-f=/fw/prog.mbn"}},
      // Nothing trimmed: a second blank stays at the end of its token.
      {L"-p=3  -m=1", {L"-p=3 ", L"-m=1"}},
      // Text before the first " -" is a token too; line feeds are blanks.
      {L"word -s\n-e", {L"word", L"-s", L"-e"}},
      // A value holding " -" is cut there; "-m 2" stays one token.
      {L"-f=/a -b/c.mbn -m 2", {L"-f=/a", L"-b/c.mbn", L"-m 2"}},
      {L" -s", {L"-s"}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> tokens;
    SplitCmdLine(c.text, tokens);
    EXPECT_EQ(tokens, c.tokens) << "text: " << std::wstring(c.text).size();
  }
}

TEST(ParseOptions, FirstGroupThatBeginsTheKeyDecides) {
  struct Case {
    const wchar_t* line;
    bool help, exit, scan, fileGiven;
    std::wstring port, mode, file;
  };
  const Case cases[] = {
      {L"-h -s -f=x.mbn", true, false, true, true, L"", L"1", L"x.mbn"},
      {L"-?", true, false, false, false, L"", L"1", L""},
      {L"--help", true, false, false, false, L"", L"1", L""},
      {L"-help", true, false, false, false, L"", L"1", L""},
      {L"-E -S", false, true, true, false, L"", L"1", L""},
      {L"--exit --scan", false, true, true, false, L"", L"1", L""},
      {L"-P=7 -M=2 -F=/x/prog.elf", false, false, false, true, L"7", L"2", L"/x/prog.elf"},
      {L"--port=7 --mode=3 --file=/x/d-diff.zip", false, false, false, true, L"7", L"3",
       L"/x/d-diff.zip"},
      // A path holding "-e", "-h" or "-s" is a file, not an exit, help or scan request.
      {L"-f=/data/fw-eu/prog_firehose_nand.mbn -p=5", false, false, false, true, L"5", L"1",
       L"/data/fw-eu/prog_firehose_nand.mbn"},
      {L"-f=/x-h/y-s/prog.mbn", false, false, false, true, L"", L"1", L"/x-h/y-s/prog.mbn"},
      // Without '=' the value is the whole token.
      {L"-m 2 -f=/x/flash.xml", false, false, false, true, L"", L"-m 2", L"/x/flash.xml"},
      // Later tokens overwrite; tokens of no group are ignored.
      {L"word -p=1 -p=2 -x=9", false, false, false, false, L"2", L"1", L""},
      {L"-f=", false, false, false, true, L"", L"1", L""},
  };
  for (const Case& c : cases) {
    ConsoleOptions o = ParseOptions(c.line);
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(o.help, c.help);
    EXPECT_EQ(o.exit, c.exit);
    EXPECT_EQ(o.scan, c.scan);
    EXPECT_EQ(o.fileGiven, c.fileGiven);
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.mode, c.mode);
    EXPECT_EQ(o.file, c.file);
  }
}

TEST(JoinArguments, JoinsWithOneBlank) {
  EXPECT_EQ(qm::console::JoinArguments({}), L"");
  EXPECT_EQ(qm::console::JoinArguments({"-m", "2", "-f=/x y/flash.xml"}), L"-m 2 -f=/x y/flash.xml");
}
