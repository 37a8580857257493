// The console commands that need no module: help, short help, exit, and the start
// without options.
#include "tests/e2e/console_support.h"
#include "tests/support/Fixture.h"

using namespace console_e2e;

namespace {

std::string Box(const std::string& title) {
  const std::string side = "  *" + std::string(68, ' ') + "*\n";
  std::string padded = std::string((68 - title.size()) / 2, ' ') + title;
  padded.resize(68, ' ');
  return Stars() + "\n" + side + "  *" + padded + "*\n" + side + Stars() + "\n";
}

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
  const std::string usage = qmtest::ReadFixture("usage.txt");
  const std::string unknownWord = "Unknown option \"word\" (the options are -h, -e, -s, -p=N, -m=N and -f=FILE)";
  ASSERT_FALSE(usage.empty());
  const Case cases[] = {
      {{"-h"}, usage, kDone},
      {{"--help"}, usage, kDone},
      {{"-?"}, usage, kDone},
      // Help wins over every other option.
      {{"-s", "-p=3", "-H", "-f=/fw/prog.mbn"}, usage, kDone},
      {{"-e"}, "", kDone},
      {{"--exit", "-s"}, "", kDone},
      // An argument that is no option is refused, naming it.
      {{"word"}, "[Error]---->: " + unknownWord + "!!! \nQuenmark: " + unknownWord + "\n", kRefused},
      // No file: the short help, and the command counts as refused.
      {{"-p=3", "-m=1"}, kShortHelp, kRefused},
      {{"-help"}, usage, kDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "args: " << testing::PrintToString(c.args));
    ToolRun run = Run(c.args);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.status, c.status);
  }
}

TEST_F(ConsoleHelp, OptionsCountOnlyAtTheStartOfTheirArgument) {
  // A path holding "-e", "-h" and "-s" is a file: the update is tried, and without a
  // module it is refused.
  ToolRun run = Run({"-f=/data/fw-eu/x-h/y-s/prog_firehose_nand.mbn", "-p=5"});
  EXPECT_EQ(run.output, ScanBlock({}) + PlatformBlock("[Info]---->: Please check module is or not!!! \n") +
                            "Quenmark: Please check module is or not!!!\n");
  EXPECT_EQ(run.status, kRefused);
}

TEST_F(ConsoleHelp, WithoutOptionsTheMissingWindowIsReported) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {""}, {"  "}}) {
    ToolRun run = Run(args);
    EXPECT_TRUE(run.Says("window is not available")) << run.output;
    EXPECT_NE(run.status, kDone);
  }
}

// A window that cannot be shown is refused as a missing display is: a display that
// cannot be reached, and a program folder without the window's skin.
TEST_F(ConsoleHelp, AWindowThatCannotBeShownIsRefused) {
  struct SavedEnv {
    std::vector<std::pair<std::string, std::string>> saved;
    void Set(const char* name, const char* value) {
      const char* old = std::getenv(name);
      saved.emplace_back(name, old ? old : std::string(1, '\0'));
      if (value) setenv(name, value, 1);
      else unsetenv(name);
    }
    ~SavedEnv() {
      for (const auto& [name, value] : saved) {
        if (value == std::string(1, '\0')) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
      }
    }
  } env;
  env.Set("QT_QPA_PLATFORM", nullptr);
  env.Set("WAYLAND_DISPLAY", nullptr);
  env.Set("DISPLAY", ":4242");  // no server there
  ToolRun run = Run({});
  EXPECT_EQ(run.status, kRefused) << run.output;
  EXPECT_TRUE(run.Says("The window is not available: the display cannot be reached")) << run.output;

  // The program and its window module without the skin beside them.
  env.Set("DISPLAY", nullptr);
  env.Set("QT_QPA_PLATFORM", "offscreen");
  const std::filesystem::path bare = m_dir / "bare";
  std::filesystem::create_directories(bare);
  for (const char* file : {"Quenmark", "QuenmarkWindow.so"})
    std::filesystem::copy_file(Modsim::BinDir() + file, bare / file);
  auto tool = qm::Process::Start({(bare / "Quenmark").string()}, WorkDir());
  ASSERT_TRUE(tool);
  ToolRun bareRun;
  bareRun.output = ReadAll(*tool);
  bareRun.status = tool->Wait();
  EXPECT_EQ(bareRun.status, kRefused) << bareRun.output;
  EXPECT_TRUE(bareRun.Says("The window is not available: its skin " + bare.string() + "/skin/xml/duilib.xml cannot be loaded.\n"))
      << bareRun.output;
}
