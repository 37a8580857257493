#include "app/ConsoleText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
const std::string kStars = "  " + std::string(70, '*');
const std::string kBlanks(72, ' ');
}  // namespace

TEST(ConsoleText, RulesAndBoxesAre72Wide) {
  EXPECT_EQ(qm::console::Separator(), kBlanks + "\n" + kStars + "\n" + kBlanks + "\n");
  EXPECT_EQ(qm::console::ClosingRule(), kBlanks + "\n" + kStars + "\n");
  std::vector<std::string> box = Lines(qm::console::Box("Title !!!"));
  ASSERT_EQ(box.size(), 5u);
  EXPECT_EQ(box[0], kStars);
  EXPECT_EQ(box[1], "  *" + std::string(68, ' ') + "*");
  EXPECT_EQ(box[2].size(), 72u);
  EXPECT_EQ(box[2].substr(0, 3), "  *");
  EXPECT_EQ(box[2].back(), '*');
  EXPECT_NE(box[2].find("Title !!!"), std::string::npos);
  EXPECT_EQ(box[3], box[1]);
  EXPECT_EQ(box[4], kStars);
}

TEST(ConsoleText, UsageTextFollowsItsTable) {
  const std::string text = qm::console::UsageText();
  ASSERT_EQ(text.back(), '\n');
  std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[0], kBlanks);
  EXPECT_EQ(lines[1], kStars);
  EXPECT_NE(lines[3].find("Welcome to use Common_Quenmark_Tool.exe tool !!!"), std::string::npos);
  EXPECT_EQ(lines[5], kStars);
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "Usage: Quenmark.exe [options]: ");
  EXPECT_EQ(lines[9], "  -h, -?, --help");
  EXPECT_EQ(lines[15], "  -m=<mode number>, -M=<mode number>, --mode=<mode number>");
  EXPECT_EQ(lines[19], "    3: foat update. Only use in QualComm plat!!! It need use AT port!!! ");
  EXPECT_EQ(lines[32], "    Notice: In QualComm plat, user can use Diagnostics port, AT port, Modem Port to update FW.");
  EXPECT_EQ(lines[35], "  QualComm Plat FW Update Process Example:");
  EXPECT_EQ(lines[41].rfind("    Quenmark.exe -p=36 -m=3 -f=", 0), 0u);
  EXPECT_EQ(lines[41].substr(lines[41].size() - 10), "-diff.zip ");
  EXPECT_EQ(lines[44], "    Quenmark.exe -m 2 -f=/data/QD490/FW/download_agent/flash.xml ");
  EXPECT_EQ(lines[45], "");
  EXPECT_EQ(lines[46], kStars);
  EXPECT_NE(lines[48].find("Please choose the operation what want to operation!!!"), std::string::npos);
  EXPECT_EQ(lines[50], kStars);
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
