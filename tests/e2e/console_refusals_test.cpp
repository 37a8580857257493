// Every refusal of the console before an update starts: the printed line, the message
// box (shown on standard error without a display) and the exit status.
#include "tests/e2e/console_support.h"

using namespace console_e2e;

namespace {

struct Refusal {
  std::vector<std::string> args;
  std::string printed;  // what follows the platform line
  std::string boxed;    // the message box's text, "" for none
};

const std::string kQualcommLine = "[Info]---->: Current plat is: QualComm! \n";
const std::string kMtkLine = "[Info]---->: Current plat is: MTK! \n";
const std::string kSeparator = Separator();

std::string BoxLine(const std::string& text) { return text.empty() ? "" : "Quenmark: " + text + "\n"; }

}  // namespace

class ConsoleRefusals : public ConsoleTest {
protected:
  void ExpectRefusals(const std::vector<Refusal>& refusals, const std::string& platformLine) {
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(testing::Message() << "args: " << testing::PrintToString(r.args));
      ToolRun run = Run(r.args);
      EXPECT_EQ(run.output, ScanBlock(kQualcommPorts) + PlatformBlock(platformLine) + r.printed +
                                BoxLine(r.boxed));
      EXPECT_EQ(run.status, kRefused);
    }
  }
};

TEST_F(ConsoleRefusals, QualcommModule) {
  Modsim sim({}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  const std::string mbn = Fixture("firmware/prog_firehose_nand.mbn");
  ExpectRefusals(
      {
          // "-m 2" without '=' is no mode number.
          {{"-p=3", "-m", "2", "-f=" + mbn}, kSeparator + "[Info]---->: Download type is invalid!\n",
           "Download type is invalid!"},
          {{"-p=3", "-m=4", "-f=" + mbn}, kSeparator + "[Info]---->: Download type is invalid!\n",
           "Download type is invalid!"},
          {{"-p=3", "-m=1", "-f="}, kSeparator + "[Info]---->: File path is invalid!\n",
           "File path is invalid!"},
          {{"-p=3", "-m=2", "-f=/fw/flash.xml"},
           kSeparator + "[Info]---->: In Qualcomm plat, the FW file type is invalid! \n",
           " In Qualcomm plat, the FW file type is invalid!"},
          {{"-p=3", "-m=3", "-f=" + mbn}, kSeparator + "[Info]---->: Foat update: file type is invalid! \n",
           "Foat update: file type is invalid!"},
          // A Qualcomm update needs the port.
          {{"-m=1", "-f=" + mbn},
           kSeparator + kSeparator + "[Error]---->: In Qualcomm plat, please enter the port number!!! \n", ""},
          {{"-m=3", "-f=" + Fixture("fota/update_diff.zip")},
           kSeparator + kSeparator + "[Error]---->: In Qualcomm plat, please enter the port number!!! \n", ""},
      },
      kQualcommLine);
  // Nothing reached the module's download side.
  EXPECT_EQ(sim.Journal().find("download"), std::string::npos) << sim.Journal();
}

TEST_F(ConsoleRefusals, MediaTekModule) {
  Modsim sim({"--family", "mediatek"}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  ExpectRefusals(
      {
          {{"-m=1", "-f=/fw/prog_firehose_nand.mbn"},
           kSeparator + "[Info]---->: In MTK plat, the FW file type is invalid! \n",
           "In MTK plat, the FW file type is invalid!"},
          // The parameter check lets an XML file pass; FOTA is then refused.
          {{"-p=3", "-m=3", "-f=" + Fixture("firmware/mtk/flash.xml")},
           kSeparator + "[Info]---->: Foat update only use in Qualcomm platform!!! \n", ""},
      },
      kMtkLine);
}

TEST_F(ConsoleRefusals, NoModule) {
  ToolRun run = Run({"-p=3", "-m=1", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
  EXPECT_EQ(run.output, ScanBlock({}) + PlatformBlock("[Info]---->: Please check module is or not!!! \n"));
  EXPECT_EQ(run.status, kRefused);
}
