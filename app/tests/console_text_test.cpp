/*
 * Checks the console's fixed texts. The separator, the closing rule and the title box are 72
 * columns wide, the usage text must equal a fixture file, and the short help has a fixed line
 * layout. The test also checks that a stop line escapes control bytes in the dump names it prints.
 * Lines splits a text at line ends for checks line by line.
 */
#include "app/ConsoleText.h"
#include "tests/support/Fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
// getline drops each '\n', and a text ending in '\n' yields no empty line after it. A trailing
// empty line therefore means the text ends in two line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
// Two blanks plus 70 stars gives a width of 72.
const std::string kStars = "  " + std::string(70, '*');
const std::string kBlanks(72, ' ');
}  // namespace

TEST(ConsoleText, RulesAndBoxesAre72Wide) {
  EXPECT_EQ(qm::console::Separator(), kBlanks + "\n" + kStars + "\n" + kBlanks + "\n");
  EXPECT_EQ(qm::console::ClosingRule(), kBlanks + "\n" + kStars + "\n");
  // A box has five lines: a star rule, an empty framed line, the title line, another empty framed
  // line and a star rule.
  std::vector<std::string> box = Lines(qm::console::Box("Title !!!"));
  ASSERT_EQ(box.size(), 5u);
  EXPECT_EQ(box[0], kStars);
  // "  *" plus 68 blanks plus "*" is 72 columns.
  EXPECT_EQ(box[1], "  *" + std::string(68, ' ') + "*");
  EXPECT_EQ(box[2].size(), 72u);
  EXPECT_EQ(box[2].substr(0, 3), "  *");
  EXPECT_EQ(box[2].back(), '*');
  EXPECT_NE(box[2].find("Title !!!"), std::string::npos);
  EXPECT_EQ(box[3], box[1]);
  EXPECT_EQ(box[4], kStars);
}

TEST(ConsoleText, UsageTextIsTheGoldenText) {
  const std::string golden = qmtest::ReadFixture("usage.txt");
  // An empty fixture stops the test here, before the comparison.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(qm::console::UsageText(), golden);
}

TEST(ConsoleText, ShortHelpFollowsItsTable) {
  std::vector<std::string> lines = Lines(qm::console::ShortHelp());
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_NE(lines[2].find("Welcome to use Quenmark.exe tool !!!"), std::string::npos);
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "  1.The command line parameter information is incomplete!!!");
  EXPECT_EQ(lines[9], "  4.You can enter -h, -H or -help command get more help information.");
  EXPECT_EQ(lines[11], "      Quenmark.exe -h or Quenmark.exe --help     ");
  EXPECT_EQ(lines[12], "");
}

// What a stop leaves names the NV dumps, whose names hold the module's serial number: the
// terminal gets their controls escaped.
TEST(ConsoleText, TheStopLineEscapesTheDumpsItNames) {
  testing::internal::CaptureStdout();
  // The two high bytes come out as literal \x escapes and the rest of the name is unchanged. The
  // line gets the error prefix and the "!!! " ending.
  ConsoleReporter(LogTarget::None).Say(qm::console::StopLeaves, "kept in the dumps QM\xC2\x9B" "2J01_efs2_nvbak.zvak");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[Error]---->: kept in the dumps QM\\xC2\\x9B2J01_efs2_nvbak.zvak!!! \n");
}
