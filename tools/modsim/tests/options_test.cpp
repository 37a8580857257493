// modsim's command line: its help lists every fault of the table the parser accepts.
#include "tools/modsim/FotaReceiver.h"
#include "tools/modsim/SimCore.h"
#include "platform/core/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace modsim {
namespace {

// Builds a C-style argv from the strings so ParseOptions is exercised in-process, the way main
// would call it.
bool Parse(std::vector<std::string> args, Options* options, std::string* error) {
  // argv[0] holds the program name as on a real command line, so the rows below list only the
  // arguments after it.
  args.insert(args.begin(), "modsim");
  std::vector<char*> argv;
  // The pointers point into the strings of `args`, a by-value copy that lives until ParseOptions
  // returns, so they stay valid for the whole call.
  for (std::string& arg : args) argv.push_back(arg.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// Runs the built program from an argument vector (its folder may hold any character);
// its standard output and error, and its exit status.
std::string RunModsim(std::vector<std::string> args, int* status) {
  // An unset QM_BIN_DIR falls back to the current directory.
  const char* dir = std::getenv("QM_BIN_DIR");
  args.insert(args.begin(), std::string(dir ? dir : ".") + "/modsim");
  auto process = qm::Process::Start(args);
  // A failed start leaves `*status` untouched, so callers preset it to -1 and their exit-status
  // check then fails.
  if (!process) return "";
  std::string out;
  // The loop below reads chunks of up to 4096 bytes until Read returns 0.
  char buffer[4096];
  while (std::size_t n = process->Read(buffer, sizeof buffer)) out.append(buffer, n);
  *status = process->Wait();
  return out;
}

// Comparing with HelpText() ties the binary's help to the library; the searches then require each
// option and the clock variable to appear in it.
TEST(ModsimOptions, HelpListsTheOptionsEveryFaultAndTheFotaDrop) {
  int status = -1;
  const std::string help = RunModsim({"--help"}, &status);
  EXPECT_EQ(status, 0) << help;
  EXPECT_EQ(help, HelpText());
  for (const char* option : {"--root", "--family", "--settings", "--model", "--version", "--new-version", "--sn",
                             "--imei", "--reboot-ms", "--renumber", "--layout", "--fault", "--help", "QUENMARK_CLOCK_SPEED"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // Without this, an empty fault table would let the loop below pass without checking anything.
  ASSERT_FALSE(Faults().empty());
  for (const FaultInfo& fault : Faults()) {
    SCOPED_TRACE(fault.name);
    // The "\n  " prefix requires the name to begin an indented line, not just occur inside some
    // other text.
    EXPECT_NE(help.find(std::string("\n  ") + fault.name), std::string::npos);
    EXPECT_NE(help.find(fault.effect), std::string::npos);
  }
  // Ties the "120 s" stated in the help to kSilenceDropMs, so changing either one alone fails.
  EXPECT_NE(help.find("dropped after 120 s"), std::string::npos);
  EXPECT_EQ(FotaReceiver::kSilenceDropMs, 120000u);
}

TEST(ModsimOptions, FaultsComeFromTheTable) {
  const struct Row {
    std::vector<std::string> args;
    const char* error;  // null: accepted
  } rows[] = {
      {{"--root", "/r", "--fault", "silent", "--fault", "nv-read-fail:550", "--fault", "slow"}, nullptr},
      {{"--root", "/r", "--fault", "slow:200", "--fault", "loader-fail:erase"}, nullptr},
      {{"--root", "/r", "--fault", "no-such-fault"}, "unknown fault no-such-fault (modsim --help lists them)"},
      {{"--root", "/r", "--fault", "nv-read-fail"}, "fault nv-read-fail needs :ID"},
      {{"--root", "/r", "--fault", "fota-refuse-delta"}, "fault fota-refuse-delta needs :N"},
      {{"--root", "/r", "--bogus"}, "unknown argument --bogus"},
      {{"--root", "/r", "--layout"}, "--layout needs a value"},
      {{"--fault", "silent"}, "--root is required"},
      {{"--help"}, nullptr},
  };
  for (const Row& row : rows) {
    // The last argument is what tells the rows apart, since most rows begin with "--root /r".
    SCOPED_TRACE(row.args.back());
    Options options;
    std::string error;
    const bool ok = Parse(row.args, &options, &error);
    // An accepted row must also leave `error` empty; a refused row must produce exactly the listed
    // text.
    EXPECT_EQ(ok, row.error == nullptr);
    EXPECT_EQ(error, row.error ? row.error : "");
  }
  // Checks what was parsed: faults keep their order, the part after ':' becomes the value, and
  // "slow" with no colon gets "".
  Options options;
  std::string error;
  ASSERT_TRUE(Parse({"--root", "/r", "--fault", "nv-read-fail:550", "--fault", "slow"}, &options, &error));
  EXPECT_EQ(options.faults, (std::vector<std::pair<std::string, std::string>>{{"nv-read-fail", "550"}, {"slow", ""}}));
  EXPECT_FALSE(options.help);
  // The same Options is reused; "--help" alone is accepted even without --root.
  ASSERT_TRUE(Parse({"--help"}, &options, &error));
  EXPECT_TRUE(options.help);
}

// A bad argument must make the binary exit with status 2 and print the parser's message.
TEST(ModsimOptions, AnUnknownFaultStopsModsimBeforeItStarts) {
  int status = -1;
  const std::string said = RunModsim({"--root", "/nonexistent/qm", "--fault", "no-such-fault"}, &status);
  EXPECT_EQ(status, 2);
  EXPECT_NE(said.find("unknown fault no-such-fault"), std::string::npos) << said;
}

// The layout file is read during argument handling, so an unreadable path gives exit status 2 and
// exactly this one line, with the "modsim: " prefix.
TEST(ModsimOptions, ALayoutItCannotTakeStopsModsimBeforeItStarts) {
  int status = -1;
  const std::string said = RunModsim({"--root", "/nonexistent/qm", "--layout", "/nonexistent/rawprogram.xml"}, &status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(said, "modsim: cannot read the partition list /nonexistent/rawprogram.xml\n");
}

}  // namespace
}  // namespace modsim
