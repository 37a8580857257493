/*
 * Checks the three loader command-line parsers and the port-path resolver against the lines the
 * engine sends: each accepted line must fill the expected fields, and each refused line must make
 * the parser return false. Words splits only on blanks, so a test that needs an argument
 * containing a blank builds the argument vector by hand. Some tests reuse one result object across
 * several calls. A check on a field the current line does not set, such as an empty programmer,
 * then also requires the parser to clear what the previous line left there.
 */
#include "tools/loaders/LoaderArgs.h"
#include <algorithm>
#include <gtest/gtest.h>

using namespace loaders;

namespace {
// Skips runs of blanks and cuts at the next one, so "a  b" gives pos 0 and end 1, then pos 3. When
// no blank follows, end is npos and substr takes the rest. pos then becomes npos, and
// find_first_not_of from npos returns npos, which ends the loop. Quotes are not understood.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while ((pos = line.find_first_not_of(' ', pos)) != std::string::npos) {
    const std::size_t end = line.find(' ', pos);
    out.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  return out;
}
}  // namespace

// The short form carries only port and programmer. The long form adds -v 1, -c 1 and -x and must
// set longForm. The -k form resets without a programmer. Only the part after the colon of -s
// becomes the programmer.
TEST(ProtocolServerArgs, TheThreeForms) {
  ProtocolServerArgs a;
  std::string error;
  ASSERT_TRUE(ParseProtocolServerArgs(Words("-p /dev/ttyUSB0 -s 13:/fw/prog_firehose_nand.mbn"), &a, &error)) << error;
  EXPECT_EQ(a.port, "/dev/ttyUSB0");
  EXPECT_EQ(a.programmer, "/fw/prog_firehose_nand.mbn");
  EXPECT_FALSE(a.longForm);
  EXPECT_FALSE(a.reset);

  ASSERT_TRUE(ParseProtocolServerArgs(Words("-v 1 -p /dev/ttyUSB0 -s 13:/fw/p.mbn -c 1 -x"), &a, &error)) << error;
  EXPECT_TRUE(a.longForm);
  EXPECT_EQ(a.programmer, "/fw/p.mbn");

  // Same object as the two calls before, so an empty programmer here means the reset form must
  // clear the path left by the previous line.
  ASSERT_TRUE(ParseProtocolServerArgs(Words("-p /dev/ttyUSB3 -k"), &a, &error)) << error;
  EXPECT_TRUE(a.reset);
  EXPECT_EQ(a.port, "/dev/ttyUSB3");
  EXPECT_TRUE(a.programmer.empty());

  // A programmer path with blanks arrives as one argument (the engine quotes it).
  ASSERT_TRUE(ParseProtocolServerArgs({"-p", "/dev/ttyUSB0", "-s", "13:/my fw/p.mbn"}, &a, &error));
  EXPECT_EQ(a.programmer, "/my fw/p.mbn");
}

// Each line must be refused with a non-empty reason. The empty line reaches the parser as an empty
// vector, and "-p" as an option with no value after it.
TEST(ProtocolServerArgs, RefusesOtherLines) {
  const char* bad[] = {
      "",                                          // nothing
      "-s 13:/fw/p.mbn",                           // no port
      "-p /dev/ttyUSB0",                           // neither programmer nor reset
      "-p /dev/ttyUSB0 -s /fw/p.mbn",              // no image id
      "-p /dev/ttyUSB0 -s 13:",                    // empty programmer
      "-p /dev/ttyUSB0 -s 13:/p.mbn -x",           // part of the long form only
      "-v 2 -p /dev/ttyUSB0 -s 13:/p.mbn -c 1 -x", // wrong verbosity
      "-p /dev/ttyUSB0 -k -s 13:/p.mbn",           // reset with a programmer
      "-p /dev/ttyUSB0 -s 13:/p.mbn --extra",      // unknown option
      "-p",                                        // option without value
  };
  for (const char* line : bad) {
    ProtocolServerArgs a;
    std::string error;
    EXPECT_FALSE(ParseProtocolServerArgs(Words(line), &a, &error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

// The send-list cases set sendXml, searchPath and showPercentage. The set-active and reset cases
// must leave the first two empty and showPercentage false. memory is expected to be "nand" for
// every case, including the last line, which has no --memoryname, so the parser must default it.
TEST(BinLoaderArgs, TheEngineForms) {
  struct Case {
    const char* line;
    BinLoaderArgs::Action action;
    const char* sendXml;
    const char* searchPath;
    bool percent;
  };
  const Case cases[] = {
      {"--port=/dev/ttyUSB0 --sendxml=Zorvane_NVBak_Read.xml --search_path=/fw --noprompt --showpercentagecomplete "
       "--zlpawarehost=1 --memoryname=nand",
       BinLoaderArgs::Action::SendXml, "Zorvane_NVBak_Read.xml", "/fw", true},
      {"--port=/dev/ttyUSB0 --sendxml=FHLoaderErase.xml --search_path=./ --noprompt --showpercentagecomplete "
       "--zlpawarehost=1 --memoryname=nand",
       BinLoaderArgs::Action::SendXml, "FHLoaderErase.xml", "./", true},
      {"--port=/dev/ttyUSB0 --setactivepartition=0 --noprompt --zlpawarehost=1 --memoryname=nand",
       BinLoaderArgs::Action::SetActive, "", "", false},
      {"--port=/dev/ttyUSB0 --reset --noprompt --zlpawarehost=1 --memoryname=nand", BinLoaderArgs::Action::Reset, "",
       "", false},
      {"--port=/dev/ttyUSB0 --reset --noprompt", BinLoaderArgs::Action::Reset, "", "", false},
  };
  for (const Case& c : cases) {
    BinLoaderArgs a;
    std::string error;
    // ASSERT stops the whole test at the first refused line, with the line and the parser's reason
    // in the message.
    ASSERT_TRUE(ParseBinLoaderArgs(Words(c.line), &a, &error)) << c.line << ": " << error;
    EXPECT_EQ(a.action, c.action) << c.line;
    EXPECT_EQ(a.port, "/dev/ttyUSB0");
    EXPECT_EQ(a.sendXml, c.sendXml) << c.line;
    EXPECT_EQ(a.searchPath, c.searchPath) << c.line;
    EXPECT_EQ(a.showPercentage, c.percent) << c.line;
    EXPECT_EQ(a.memory, "nand");
  }
  // The search path as the quoted form delivers it: one argument, blanks kept.
  BinLoaderArgs a;
  std::string error;
  // Built by hand because Words would split "/my fw" into two arguments.
  ASSERT_TRUE(ParseBinLoaderArgs({"--port=/dev/ttyUSB0", "--sendxml=rawprogram_nand_a.xml", "--search_path=/my fw",
                                  "--noprompt"},
                                 &a, &error));
  EXPECT_EQ(a.searchPath, "/my fw");
}

// Only the return value is checked here, not the reason. A search path is refused with a reset
// because it belongs with a list only.
TEST(BinLoaderArgs, RefusesOtherLines) {
  const char* bad[] = {
      "--sendxml=a.xml --noprompt",                                   // no port
      "--port=/dev/ttyUSB0 --noprompt",                               // no action
      "--port=/dev/ttyUSB0 --sendxml=a.xml --reset",                  // two actions
      "--port=/dev/ttyUSB0 --sendxml=",                               // empty file
      "--port=/dev/ttyUSB0 --setactivepartition=x",                   // not a number
      "--port=/dev/ttyUSB0 --reset --search_path=/fw",                // search path without a list
      "--port=/dev/ttyUSB0 --reset --zlpawarehost=7",                 // bad value
      "--port=/dev/ttyUSB0 --reset --verbose",                        // unknown option
      "--port=/dev/ttyUSB0 --reset --memoryname=",                    // empty memory
  };
  for (const char* line : bad) {
    BinLoaderArgs a;
    std::string error;
    EXPECT_FALSE(ParseBinLoaderArgs(Words(line), &a, &error)) << line;
  }
}

// Accepted lines need -b, -c download or format-download, -t auto and -f with a file, and only
// format-download sets formatFirst. The refused lines drop -b, use another command or -t value,
// omit -f or its value, or add -p.
TEST(FlashToolArgs, DownloadAndFormatDownload) {
  FlashToolArgs a;
  std::string error;
  ASSERT_TRUE(ParseFlashToolArgs(Words("-b -c download -t auto -f /fw/mtk/flash.xml"), &a, &error)) << error;
  EXPECT_FALSE(a.formatFirst);
  EXPECT_EQ(a.flashXml, "/fw/mtk/flash.xml");
  ASSERT_TRUE(ParseFlashToolArgs(Words("-b -c format-download -t auto -f /fw/mtk/flash.xml"), &a, &error)) << error;
  EXPECT_TRUE(a.formatFirst);

  const char* bad[] = {"-c download -t auto -f x.xml", "-b -c erase -t auto -f x.xml", "-b -c download -t usb -f x.xml",
                       "-b -c download -t auto", "-b -c download -t auto -f", "-b -c download -t auto -f x.xml -p 3"};
  for (const char* line : bad) EXPECT_FALSE(ParseFlashToolArgs(Words(line), &a, &error)) << line;
}

// present is static so the capture-less lambda can read it, and the cases control which paths
// count as existing.
TEST(ResolvePortPath, ComNamesNodesAndTheDeviceRoot) {
  static std::vector<std::string> present;
  auto exists = [](const std::string& p) { return std::find(present.begin(), present.end(), p) != present.end(); };
  present = {"/sim/dev/ttyUSB0", "/dev/ttyS0"};
  struct Case { const char* port; const char* root; const char* expected; };
  const Case cases[] = {
      {"\\\\.\\COM1", "/sim/", "/sim/dev/ttyUSB0"},
      {"COM13", "/", "/dev/ttyUSB12"},
      {"\\\\.\\COM101", "/", "/dev/ttyACM0"},
      {"/dev/ttyUSB0", "/sim/", "/sim/dev/ttyUSB0"},   // the node under the simulated root
      {"/sim/dev/ttyUSB0", "/sim/", "/sim/dev/ttyUSB0"},  // already rooted
      {"/dev/ttyS0", "/sim/", "/dev/ttyS0"},            // exists as it stands
      {"/dev/ttyUSB5", "/", "/dev/ttyUSB5"},            // missing: left for open to refuse
      {"COMX", "/", "COMX"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePortPath(c.port, c.root, exists), c.expected) << c.port;
}
