/*
 * Builds the fixed console texts from three 72-character lines made once: a blank line, a star
 * line indented two places, and a side line with an asterisk at each edge. Box stacks them around
 * a centred title. Separator and ClosingRule give the rules printed between steps, and the usage
 * text and short help frame their bodies with boxes.
 */
#include "app/ConsoleText.h"

namespace qm::console {
namespace {

// 72 blanks, then the line end.
const std::string kBlankLine = std::string(kConsoleWidth, ' ') + "\n";
// Two blanks, then 70 asterisks: 72 characters, the same width as the blank line.
const std::string kStarLine = "  " + std::string(kConsoleWidth - 2, '*') + "\n";
// Two blanks, an asterisk, 68 blanks and an asterisk, so the edges line up with the star line;
// TitleLine centres a title in the same 68 inner places.
const std::string kSideLine = "  *" + std::string(kConsoleWidth - 4, ' ') + "*\n";

// Cuts the title to the 68 inner places and puts half the spare room on the left; resize fills the
// rest with blanks, so an odd spare blank goes to the right. For example, a 36-character title
// leaves 32 spare, giving 16 blanks on each side; a 37-character title gets 15 on the left and 16
// on the right.
std::string TitleLine(const std::string& title) {
  const std::size_t inner = kConsoleWidth - 4;
  // Cutting first keeps inner - text.size() from going below zero when the title is long.
  std::string text = title.substr(0, inner);
  std::size_t left = (inner - text.size()) / 2;
  std::string padded = std::string(left, ' ') + text;
  padded.resize(inner, ' ');
  return "  *" + padded + "*\n";
}

}  // namespace

std::string Separator() { return kBlankLine + kStarLine + kBlankLine; }

std::string ClosingRule() { return kBlankLine + kStarLine; }

std::string Box(const std::string& title) {
  return kStarLine + kSideLine + TitleLine(title) + kSideLine + kStarLine;
}

std::string UsageText() {
  static const char* const kBody[] = {
      "",
      "Usage: Quenmark.exe [options]: ",
      "",
      "  -h, -?, --help",
      "    Prints this tool help.",
      "",
      "  -e, -E, --exit",
      "    Close and exit current program.",
      "",
      "  -m=<mode number>, -M=<mode number>, --mode=<mode number>",
      "    Choose update mode. Current support mode: ",
      "    1: whole package + not erase all. ",
      "    2: whole package + erase all. ",
      "    3: foat update. Only use in QualComm plat!!! It need use AT port!!! ",
      "    Notice: if not set mode, the default mode is whole package + not erase all.",
      "",
      "  -f=<file>, -F=<file>, --file=<file>",
      "    Input need update file, the file in QualComm plat like this: prog_nand_firehose_xxxx.mbn. ",
      "    or the file in QualComm plat like this: prog_firehose_nand.elf. ",
      "    or the file in MTK plat like this: flash.xml. ",
      "",
      "  -s, -S, --scan",
      "    Scan current system for COM devices and print them.",
      "",
      "  -p=<port number>, -P=<port number>, --port=<port number>",
      "    Open specified COM port, and connect it.",
      "    Notice: In QualComm plat, user can use Diagnostics port, AT port, Modem Port to update FW.",
      "    But, in MTK plat, the tool can be auto choose and switch port to update FW.",
      "",
      "  QualComm Plat FW Update Process Example:",
      "    Quenmark.exe -p=27 -m=1 -f=/data/QA310/FW/Maincode/prog_nand_firehose_9x55.mbn ",
      "    Quenmark.exe -p=27 -m=2 -f=/data/QB740/FW/Maincode/prog_firehose_nand.elf ",
      "    Quenmark.exe -p=27 -f=/data/QA310/FW/Maincode/prog_nand_firehose_9x55.mbn ",
      "",
      "  QualComm Plat Foat Update Process Example:",
      "    Quenmark.exe -p=36 -m=3 -f=/data/QC860/ota_release_diff/QC860R01A02_QC860R01A03-diff.zip ",
      "",
      "  MTK Plat FW Update Process Example:",
      "    Quenmark.exe -m=2 -f=/data/QD490/FW/download_agent/flash.xml ",
      "",
  };
  // A blank line and the welcome box, then each body line with its own line end (the empty entries
  // give blank lines), then the closing box.
  std::string text = kBlankLine + Box("Welcome to use Common_Quenmark_Tool.exe tool !!!");
  for (const char* line : kBody) text += std::string(line) + "\n";
  text += Box("Please choose the operation what want to operation!!!");
  return text;
}

// Unlike UsageText, this opens straight with the box, with no blank line before it, and ends on a
// blank line.
std::string ShortHelp() {
  return Box("Welcome to use Quenmark.exe tool !!!") +
         "\n"
         "  1.The command line parameter information is incomplete!!!\n"
         "  2.Incorrect command line parameter combination!!!\n"
         "  3.To obtain more functions, enter related command line parameters.\n"
         "  4.You can enter -h, -H or -help command get more help information.\n"
         "  For example:\n"
         "      Quenmark.exe -h or Quenmark.exe --help     \n"
         "\n";
}

}  // namespace qm::console
