#include "app/CommandLine.h"

#include <gtest/gtest.h>


using qm::console::ConsoleOptions;
using qm::console::ParseOptions;

TEST(ParseOptions, EachArgumentIsOneWholeOption) {
  struct Case {
    std::vector<std::string> args;
    bool help, exit, scan, fileGiven;
    std::wstring port, mode, file;
  };
  const Case cases[] = {
      {{"-h", "-s", "-f=x.mbn"}, true, false, true, true, L"", L"1", L"x.mbn"},
      {{"-?"}, true, false, false, false, L"", L"1", L""},
      {{"--help"}, true, false, false, false, L"", L"1", L""},
      {{"-H"}, true, false, false, false, L"", L"1", L""},
      {{"-help"}, true, false, false, false, L"", L"1", L""},  // as the short help names it
      {{"-E", "-S"}, false, true, true, false, L"", L"1", L""},
      {{"--exit", "--scan"}, false, true, true, false, L"", L"1", L""},
      {{"-P=7", "-M=2", "-F=/x/prog.elf"}, false, false, false, true, L"7", L"2", L"/x/prog.elf"},
      {{"--port=7", "--mode=3", "--file=/x/d-diff.zip"}, false, false, false, true, L"7", L"3", L"/x/d-diff.zip"},
      // A path holding "-e", "-h" or "-s" is a file, not an exit, help or scan request.
      {{"-f=/data/fw-eu/prog_firehose_nand.mbn", "-p=5"}, false, false, false, true, L"5", L"1",
       L"/data/fw-eu/prog_firehose_nand.mbn"},
      {{"-f=/x-h/y-s/prog.mbn"}, false, false, false, true, L"", L"1", L"/x-h/y-s/prog.mbn"},
      // A quoted path holding " -e" or " -s" is never cut: it stays the file.
      {{"-p=3", "-f=/fw/release -e/prog_firehose_nand.mbn"}, false, false, false, true, L"3", L"1",
       L"/fw/release -e/prog_firehose_nand.mbn"},
      {{"-p=3", "-f=/fw/a -s -h/prog.mbn"}, false, false, false, true, L"3", L"1", L"/fw/a -s -h/prog.mbn"},
      // Later options overwrite; the value is all after the first '='.
      {{"-p=1", "-p=2", "-m=x=y"}, false, false, false, false, L"2", L"x=y", L""},
      {{"-f="}, false, false, false, true, L"", L"1", L""},
  };
  for (const Case& c : cases) {
    ConsoleOptions o = ParseOptions(c.args);
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(o.help, c.help);
    EXPECT_EQ(o.exit, c.exit);
    EXPECT_EQ(o.scan, c.scan);
    EXPECT_EQ(o.fileGiven, c.fileGiven);
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.mode, c.mode);
    EXPECT_EQ(o.file, c.file);
    EXPECT_EQ(o.refused, "");
  }
}

// Any argument that is not an option as written is refused, naming it; the first one counts.
TEST(ParseOptions, RefusesWhatIsNoOptionAsWritten) {
  const std::string unknown = "\" (the options are -h, -e, -s, -p=N, -m=N and -f=FILE)";
  const std::string several = "\" holds more than one option: give each option as an argument of its own";
  struct Case {
    std::vector<std::string> args;
    std::string refused;
  };
  const Case cases[] = {
      {{"--erase-all", "-p=3", "-f=/x/prog.mbn"}, "Unknown option \"--erase-all" + unknown},
      {{"-p=3", "-f=/x/prog.mbn", "-x"}, "Unknown option \"-x" + unknown},
      {{"--verbose", "-x"}, "Unknown option \"--verbose" + unknown},
      // A flag is its whole argument: no prefix of it, nothing after it.
      {{"-erase"}, "Unknown option \"-erase" + unknown},
      {{"-hel"}, "Unknown option \"-hel" + unknown},
      {{"-s=1"}, "Unknown option \"-s=1" + unknown},
      {{"-p3"}, "Unknown option \"-p3" + unknown},
      {{"word"}, "Unknown option \"word" + unknown},
      {{" -s"}, "Unknown option \" -s" + unknown},
      {{"-s", ""}, "Unknown option \"" + unknown},
      // An option with a value needs its '='; the value's own argument is not taken.
      {{"-p", "3", "-f=/x/prog.mbn"}, "The port option needs its number after '=', as in -p=N"},
      {{"--port", "3"}, "The port option needs its number after '=', as in -p=N"},
      {{"-m", "2"}, "The mode option needs its number after '=', as in -m=N"},
      {{"-p=3", "-F", "/x/prog.mbn"}, "The file option needs its path after '=', as in -f=FILE"},
      // Several options quoted as one argument.
      {{"-p=3 -m=2", "-f=/x/prog.mbn"}, "The argument \"-p=3 -m=2" + several},
      {{"-m=1\t-f=/x/prog.mbn"}, "The argument \"-m=1\t-f=/x/prog.mbn" + several},
      {{"--mode=2  --port=3"}, "The argument \"--mode=2  --port=3" + several},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(ParseOptions(c.args).refused, c.refused);
  }
  // A number with a dash not after a blank is no second option (the mode check judges it).
  EXPECT_EQ(ParseOptions({"-m=-2", "-p=3-4"}).refused, "");
}

TEST(ParseOptions, KeepsTheFilesBytesAsGiven) {
  const std::string path = "/fw/caf\xE9/prog_firehose_nand.mbn";  // Latin-1, not UTF-8
  ConsoleOptions o = ParseOptions({"-p=3", "-f=" + path});
  EXPECT_EQ(o.fileBytes, path);
  EXPECT_EQ(o.file, L"/fw/caf\uFFFD/prog_firehose_nand.mbn");
}

TEST(JoinArguments, JoinsWithOneBlank) {
  EXPECT_EQ(qm::console::JoinArguments({}), L"");
  EXPECT_EQ(qm::console::JoinArguments({"-m", "2", "-f=/x y/flash.xml"}), L"-m 2 -f=/x y/flash.xml");
}

TEST(ConsoleModeOf, ReadsTheLeadingNumberOfTheModeOption) {
  using qm::console::ConsoleMode;
  struct Case { const wchar_t* value; int mode; };
  const Case cases[] = {
      {L"1", 1}, {L"2", 2}, {L"3", 3}, {L"2x", 2}, {L"", 0}, {L"x2", 0}, {L"4", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<int>(qm::console::ConsoleModeOf(c.value)), c.mode) << c.value;
  // The numbers the -m option is documented with; 2 erases all (in WorkflowMode 2 is FOTA).
  EXPECT_EQ(qm::console::ConsoleModeOf(L"1"), ConsoleMode::WholePackage);
  EXPECT_EQ(qm::console::ConsoleModeOf(L"2"), ConsoleMode::WholePackageEraseAll);
  EXPECT_EQ(qm::console::ConsoleModeOf(L"3"), ConsoleMode::Fota);
}
