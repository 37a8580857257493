// The console commands that need no module: help, short help, exit, and the start
// without options.
#include "tests/e2e/console_support.h"

using namespace console_e2e;

namespace {

std::string Box(const std::string& title) {
  const std::string side = "  *" + std::string(68, ' ') + "*\n";
  std::string padded = std::string((68 - title.size()) / 2, ' ') + title;
  padded.resize(68, ' ');
  return Stars() + "\n" + side + "  *" + padded + "*\n" + side + Stars() + "\n";
}

const std::string kUsage =
    Blanks() + "\n" + Box("Welcome to use Common_Quenmark_Tool.exe tool !!!") +
    "\n"
    "Usage: Quenmark.exe [options]: \n"
    "\n"
    "  -h, -?, --help\n"
    "    Prints this tool help.\n"
    "\n"
    "  -e, -E, --exit\n"
    "    Close and exit current program.\n"
    "\n"
    "  -m=<mode number>, -M=<mode number>, --mode=<mode number>\n"
    "    Choose update mode. Current support mode: \n"
    "    1: whole package + not erase all. \n"
    "    2: whole package + erase all. \n"
    "    3: foat update. Only use in QualComm plat!!! It need use AT port!!! \n"
    "    Notice: if not set mode, the default mode is whole package + not erase all.\n"
    "\n"
    "  -f=<file>, -F=<file>, --file=<file>\n"
    "    Input need update file, the file in QualComm plat like this: prog_nand_firehose_xxxx.mbn. \n"
    "    or the file in QualComm plat like this: prog_firehose_nand.elf. \n"
    "    or the file in MTK plat like this: flash.xml. \n"
    "\n"
    "  -s, -S, --scan\n"
    "    Scan current system for COM devices and print them.\n"
    "\n"
    "  -p=<port number>, -P=<port number>, --port=<port number>\n"
    "    Open specified COM port, and connect it.\n"
    "    Notice: In QualComm plat, user can use Diagnostics port, AT port, Modem Port to update FW.\n"
    "    But, in MTK plat, the tool can be auto choose and switch port to update FW.\n"
    "\n"
    "  QualComm Plat FW Update Process Example:\n"
    "    Quenmark.exe -p=27 -m=1 -f=/data/QA310/FW/Maincode/prog_nand_firehose_9x55.mbn \n"
    "    Quenmark.exe -p=27 -m=2 -f=/data/QB740/FW/Maincode/prog_firehose_nand.elf \n"
    "    Quenmark.exe -p=27 -f=/data/QA310/FW/Maincode/prog_nand_firehose_9x55.mbn \n"
    "\n"
    "  QualComm Plat Foat Update Process Example:\n"
    "    Quenmark.exe -p=36 -m=3 -f=/data/QC860/ota_release_diff/QC860R01A02_QC860R01A03-diff.zip \n"
    "\n"
    "  MTK Plat FW Update Process Example:\n"
    "    Quenmark.exe -m 2 -f=/data/QD490/FW/download_agent/flash.xml \n"
    "\n" +
    Box("Please choose the operation what want to operation!!!");

const std::string kShortHelp =
    Box("Welcome to use Quenmark.exe tool !!!") +
    "\n"
    "  1.The command line parameter information is incomplete!!!\n"
    "  2.Incorrect command line parameter combination!!!\n"
    "  3.To obtain more functions, enter related command line parameters.\n"
    "  4.You can enter -h, -H or -help command get more help information.\n"
    "  For example:\n"
    "      Quenmark.exe -h or Quenmark.exe --help     \n"
    "\n";

}  // namespace

class ConsoleHelp : public ConsoleTest {};

TEST_F(ConsoleHelp, EachCommandPrintsExactlyItsTextAndTellsByItsStatus) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
    int status;
  };
  const Case cases[] = {
      {{"-h"}, kUsage, kDone},
      {{"--help"}, kUsage, kDone},
      {{"-?"}, kUsage, kDone},
      // Help wins over every other option.
      {{"-s", "-p=3", "-H", "-f=/fw/prog.mbn"}, kUsage, kDone},
      {{"-e"}, "", kDone},
      {{"--exit", "-s"}, "", kDone},
      // No file: the short help, and the command counts as refused.
      {{"word"}, kShortHelp, kRefused},
      {{"-p=3", "-m=1"}, kShortHelp, kRefused},
      {{"-help"}, kUsage, kDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "args: " << testing::PrintToString(c.args));
    ToolRun run = Run(c.args);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.status, c.status);
  }
}

TEST_F(ConsoleHelp, UsageTextHas51Lines) {
  ToolRun run = Run({"-h"});
  EXPECT_EQ(run.Lines().size(), 51u);
}

TEST_F(ConsoleHelp, OptionsCountOnlyAtTheStartOfTheirArgument) {
  // A path holding "-e", "-h" and "-s" is a file: the update is tried, and without a
  // module it is refused.
  ToolRun run = Run({"-f=/data/fw-eu/x-h/y-s/prog_firehose_nand.mbn", "-p=5"});
  EXPECT_EQ(run.output, ScanBlock({}) + PlatformBlock("[Info]---->: Please check module is or not!!! \n"));
  EXPECT_EQ(run.status, kRefused);
}

TEST_F(ConsoleHelp, WithoutOptionsTheMissingWindowIsReported) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {""}, {"  "}}) {
    ToolRun run = Run(args);
    EXPECT_TRUE(run.Says("window is not available")) << run.output;
    EXPECT_NE(run.status, kDone);
  }
}
