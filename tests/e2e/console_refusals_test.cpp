// Every refusal of the console before an update starts: the printed line, the message
// box (shown on standard error without a display) and the exit status.
#include "tests/e2e/console_support.h"
#include "tests/support/Files.h"

#include "platform/core/Paths.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <termios.h>
#include <unistd.h>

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
  void ExpectRefusals(const std::vector<Refusal>& refusals, const std::string& platformLine,
                      const std::vector<std::string>& ports = kQualcommPorts) {
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(testing::Message() << "args: " << testing::PrintToString(r.args));
      ToolRun run = Run(r.args);
      EXPECT_EQ(run.output, ScanBlock(ports) + PlatformBlock(platformLine) + r.printed + BoxLine(r.boxed));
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
           kSeparator + kSeparator + "[Error]---->: In Qualcomm plat, please enter the port number!!! \n",
           "In Qualcomm plat, please enter the port number!!!"},
          {{"-m=3", "-f=" + Fixture("fota/update_diff.zip")},
           kSeparator + kSeparator + "[Error]---->: In Qualcomm plat, please enter the port number!!! \n",
           "In Qualcomm plat, please enter the port number!!!"},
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
           kSeparator + "[Info]---->: Foat update only use in Qualcomm platform!!! \n",
           "Foat update only use in Qualcomm platform!!!"},
      },
      kMtkLine);
}

// The MediaTek download finds its module itself: a -p that names no listed port is not
// looked at.
TEST_F(ConsoleRefusals, MediaTekRunUsesNoPort) {
  Modsim sim({"--family", "mediatek"}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  std::filesystem::copy(Fixture("firmware/mtk"), m_dir / "mtk", std::filesystem::copy_options::recursive);
  ToolRun run = Run({"-p=9", "-m=1", "-f=" + (m_dir / "mtk/flash.xml").string()});
  EXPECT_EQ(run.status, kDone) << run.output;
  EXPECT_FALSE(run.Says("names no listed module port")) << run.output;
  EXPECT_NE(sim.Journal().find("mtk: download begins"), std::string::npos) << sim.Journal();
}

// Without a module the run says so and, when the device list could not be read, why
// (each refusal line also on standard error).
TEST_F(ConsoleRefusals, NoModule) {
  const std::string noModule =
      "[Info]---->: Please check module is or not!!! \n" + BoxLine("Please check module is or not!!!");
  const std::string folder = (m_dir / "no_devices/sys/bus/usb/devices").string();
  const struct {
    const char* name;
    std::function<void()> make;
    std::string cause;
  } rows[] = {
      {"no device", [&] { std::filesystem::create_directories(folder); }, ""},
      {"no device list", [] {}, "cannot read the device list " + folder + ": No such file or directory"},
      {"a file for the list",
       [&] {
         std::filesystem::create_directories(m_dir / "no_devices/sys/bus/usb");
         std::ofstream(folder) << "";
       },
       "cannot read the device list " + folder + ": Not a directory"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(m_dir / "no_devices/sys");
    row.make();
    ToolRun run = Run({"-p=3", "-m=1", "-f=" + Fixture("firmware/prog_firehose_nand.mbn")});
    EXPECT_EQ(run.output, ScanBlock({}) + PlatformBlock(noModule) +
                              (row.cause.empty() ? "" : "[Error]---->: " + row.cause + " \n" + BoxLine(row.cause)));
    EXPECT_EQ(run.status, kRefused);
  }
}

// Input the host can judge is refused before the module is switched: the run names the
// file (or option) and what is wrong with it, exits 2, and the module stays in normal mode.
class ConsoleInputRefusals : public ConsoleRefusals {
protected:
  void SetUp() override {
    ConsoleRefusals::SetUp();
    namespace fs = std::filesystem;
    fs::copy(Fixture("firmware"), m_dir / "fw", fs::copy_options::recursive);
    fs::copy(m_dir / "fw", m_dir / "fw_bare", fs::copy_options::recursive);
    for (const char* name : {"rawprogram_nand_p4k_b256k.xml", "modem_ver.txt", "FHLoaderErase.xml"}) {
      fs::remove(m_dir / "fw_bare" / name);
    }
    fs::create_directories(m_dir / "fw/folder.mbn");
    std::ofstream((m_dir / "fw/SN1_efs2_nvbak.zvak").string()) << "x";
  }
  std::string Fw(const std::string& name) const { return (m_dir / "fw" / name).string(); }
  std::string Bare(const std::string& name) const { return (m_dir / "fw_bare" / name).string(); }

  // A refusal after the platform line: printed after the separator, and boxed.
  static Refusal After(std::vector<std::string> args, const std::string& fault) {
    return {std::move(args), kSeparator + "[Error]---->: " + fault + "!!! \n", fault};
  }
};

TEST_F(ConsoleInputRefusals, FaultsOfTheFilesTheRoadReads) {
  Modsim sim({}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  const std::string prog = "prog_firehose_nand.mbn";
  // A programmer beside its lists in the working folder, given without its folder.
  std::filesystem::copy(m_dir / "fw", WorkDir(), std::filesystem::copy_options::recursive);
  // U+FFFD written as UTF-8 is a character of the name like any other.
  const std::string replacementDir = (m_dir / "bare\xEF\xBF\xBD").string();
  std::filesystem::copy(m_dir / "fw_bare", replacementDir, std::filesystem::copy_options::recursive);
  ExpectRefusals(
      {
          After({"-p=3", "-m=1", "-f=" + prog},
                "the programmer is given without a folder; give its path, e.g. -f=./prog_firehose_nand.mbn"),
          After({"-p=3", "-m=1", "-f=" + replacementDir + "/" + prog},
                "FW package has no rawprogram_nand_*.xml beside " + replacementDir + "/" + prog),
          After({"-p=3", "-m=1", "-f=" + Fw("missing.mbn")}, "Firehose programmer " + Fw("missing.mbn") + " does not exist"),
          After({"-p=3", "-m=1", "-f=" + Fw("folder.mbn")},
                "Firehose programmer " + Fw("folder.mbn") + " is a folder, not a file"),
          After({"-p=1", "-m=2", "-f=" + Fw("SN1_efs2_nvbak.zvak")},
                "Firehose programmer " + Fw("SN1_efs2_nvbak.zvak") + " is not a *.mbn or *.elf file"),
          After({"-p=3", "-m=1", "-f=" + Bare(prog)}, "FW package has no rawprogram_nand_*.xml beside " + Bare(prog)),
          // A quoted path holding " -e" or " -s" is one file, not the exit or scan option.
          After({"-p=3", "-f=/fw -e/" + prog}, "Firehose programmer /fw -e/" + prog + " does not exist"),
          After({"-p=3", "-f=/fw -s/" + prog}, "Firehose programmer /fw -s/" + prog + " does not exist"),
          // A -p that names no listed port.
          After({"-p=9", "-m=1", "-f=" + Fw(prog)}, "-p=9 names no listed module port"),
          After({"-p=COM9", "-m=1", "-f=" + Fw(prog)}, "-p=COM9 names no listed module port"),
          // A port named as the list names it is that port: the run goes on to the files.
          After({"-p=COM3", "-m=1", "-f=" + Fw("missing.mbn")}, "Firehose programmer " + Fw("missing.mbn") + " does not exist"),
          After({"-p=9", "-m=3", "-f=" + Fixture("fota/update_diff.zip")}, "-p=9 names no listed module port"),
          After({"-p=3", "-m=3", "-f=" + Fw("missing-diff.zip")}, "Diff package " + Fw("missing-diff.zip") + " does not exist"),
      },
      kQualcommLine);
  EXPECT_EQ(sim.Journal().find("download"), std::string::npos) << sim.Journal();
}

TEST_F(ConsoleInputRefusals, WhatOnlySomeRoadsRead) {
  Modsim sim({}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  std::filesystem::copy_file(Fw("rawprogram_nand_p4k_b256k.xml"), Bare("rawprogram_nand_p4k_b256k.xml"));
  const std::string prog = Bare("prog_firehose_nand.mbn");
  ExpectRefusals(
      {
          // The AT road matches the module with modem_ver.txt before its switch.
          After({"-p=3", "-m=1", "-f=" + prog}, "FW package's " + Bare("modem_ver.txt") + " does not exist"),
          // Erase all needs the erase list, in the package or the working folder.
          After({"-p=1", "-m=2", "-f=" + prog},
                "Erase all needs FHLoaderErase.xml in " + Bare("") + " or in the working folder"),
      },
      kQualcommLine);
  EXPECT_EQ(sim.Journal().find("download"), std::string::npos) << sim.Journal();
}

// Faults of the arguments themselves are refused before the ports are even listed.
TEST_F(ConsoleInputRefusals, ArgumentsTheToolCannotUse) {
  Modsim sim({}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  const std::string latin1Dir = (m_dir / "caf\xE9").string();
  const std::string withoutEquals = "The file option needs its path after '=', as in -f=FILE";
  const std::string unknown = "\" (the options are -h, -e, -s, -p=N, -m=N and -f=FILE)";
  const std::string notUtf8 = "File path " + (m_dir / "caf\\xE9").string() +
                              "/prog_firehose_nand.mbn holds bytes that are not UTF-8: rename the file or its folder";
  struct Early {
    std::vector<std::string> args;
    std::string fault;
  } rows[] = {
      {{"-p=3", "-m=1", "-f", Fw("prog_firehose_nand.mbn")}, withoutEquals},
      {{"-p=3", "-m=1", "-f=" + latin1Dir + "/prog_firehose_nand.mbn"}, notUtf8},
      // Only the options as documented: anything else is named, never dropped or cut.
      {{"--erase-all", "-p=3", "-f=" + Fw("prog_firehose_nand.mbn")}, "Unknown option \"--erase-all" + unknown},
      {{"-p=3", "-f=" + Fw("prog_firehose_nand.mbn"), "--verbose"}, "Unknown option \"--verbose" + unknown},
      {{"-erase"}, "Unknown option \"-erase" + unknown},
      {{"-p", "3", "-f=" + Fw("prog_firehose_nand.mbn")}, "The port option needs its number after '=', as in -p=N"},
      {{"-p=3", "-m", "2", "-f=" + Fw("prog_firehose_nand.mbn")}, "The mode option needs its number after '=', as in -m=N"},
      {{"-p=3 -m=2", "-f=" + Fw("prog_firehose_nand.mbn")},
       "The argument \"-p=3 -m=2\" holds more than one option: give each option as an argument of its own"},
  };
  std::filesystem::copy(m_dir / "fw", latin1Dir, std::filesystem::copy_options::recursive);
  for (const Early& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.args));
    ToolRun run = Run(row.args);
    EXPECT_EQ(run.output, "[Error]---->: " + row.fault + "!!! \n" + BoxLine(row.fault));
    EXPECT_EQ(run.status, kRefused);
  }
  EXPECT_EQ(sim.Journal().find("download"), std::string::npos) << sim.Journal();
}

// With no NV partition configured, erase all would leave nothing to write back.
TEST_F(ConsoleInputRefusals, EraseAllWithNoNvPartitionConfigured) {
  Modsim sim({}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  UsePrivateBinDir({"NVRESERVE1=", "NVRESERVE2="});
  const std::string fault =
      "No NV partition is configured (NVRESERVE1 to NVRESERVE10 in ATSettings.ini are empty): erase all would lose "
      "the module's NV";
  ExpectRefusals({After({"-p=3", "-m=2", "-f=" + Fw("prog_firehose_nand.mbn")}, fault),
                  After({"-p=4", "-m=2", "-f=" + Fw("prog_firehose_nand.mbn")}, fault)},
                 kQualcommLine);
  EXPECT_EQ(sim.Journal().find("download"), std::string::npos) << sim.Journal();
}

namespace {

// Asks the module on its AT port (COM3) to restart into download mode and waits for it.
void SwitchToDownloadMode(const Modsim& sim) {
  const int fd = ::open((sim.Root() + "dev/ttyUSB2").c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios line{};
  ASSERT_EQ(tcgetattr(fd, &line), 0);
  cfmakeraw(&line);
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &line), 0);
  const std::string command = "AT+QSYSCMD=\"sys_reboot edl\"\r\n";
  ASSERT_EQ(::write(fd, command.data(), command.size()), static_cast<ssize_t>(command.size()));
  ASSERT_TRUE(sim.WaitForJournal("ports up: download mode")) << sim.Journal();
  ::close(fd);
}

}  // namespace

// Erase all after a backup that keeps none of the NV partitions would lose them: a
// package whose list has no row for any NVRESERVE setting is refused on the roads that
// keep the NV only through the partitions, before the switch or, in download mode, before
// the handshake.
TEST_F(ConsoleInputRefusals, EraseAllWhoseBackupFindsNoNvRow) {
  Modsim sim({}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  const std::string list = Fw("rawprogram_nand_p4k_b256k.xml");
  ASSERT_TRUE(qmtest::WithoutRows(list, {"efs2", "fsg"}));
  const std::string prog = Fw("prog_firehose_nand.mbn");
  const Refusal refusal =
      After({"-p=3", "-m=2", "-f=" + prog},
            "No row of " + list +
                " is an NV partition named by NVRESERVE1 to NVRESERVE10 in ATSettings.ini (NVRESERVE1=efs2, "
                "NVRESERVE2=fsg): erase all would lose the module's NV");
  ExpectRefusals({refusal}, kQualcommLine);
  EXPECT_EQ(sim.Journal().find("download"), std::string::npos) << sim.Journal();

  SwitchToDownloadMode(sim);
  const std::size_t switched = sim.Journal().size();
  ToolRun run = Run({"-p=1", "-m=2", "-f=" + prog});
  EXPECT_EQ(run.output,
            ScanBlock({"QDLoader 9008 [ttyUSB0] (COM1)"}) + PlatformBlock(kQualcommLine) + refusal.printed +
                BoxLine(refusal.boxed));
  EXPECT_EQ(run.status, kRefused);
  EXPECT_EQ(sim.Journal().find("qdloader:", switched), std::string::npos) << sim.Journal();
}

// A dump of an NV row whose size is past 64 bits cannot be checked: every run that backs
// up the NV partitions refuses such a row before the switch, not only erase all.
TEST_F(ConsoleInputRefusals, AnNvRowPastSixtyFourBitsIsRefusedByEveryNvBackup) {
  Modsim sim({}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  const std::string list = Fw("rawprogram_nand_p4k_b256k.xml");
  std::string rows;
  ASSERT_TRUE(qm::ReadFile(list, &rows));
  const std::string efs2 = "label=\"efs2\" last_sector=\"80\" num_partition_sectors=\"1\"";
  ASSERT_NE(rows.find(efs2), std::string::npos);
  rows.replace(rows.find(efs2) + efs2.size() - 2, 1, "99999999999999999999");  // its sector count
  std::ofstream(list, std::ios::binary | std::ios::trunc) << rows;
  const std::string row = "NV partition row efs2 of " + list +
                          " gives num_partition_sectors 99999999999999999999 and SECTOR_SIZE_IN_BYTES 4096, a size "
                          "past 64 bits: its NV dump could not be checked, so ";
  const std::string prog = Fw("prog_firehose_nand.mbn");
  const std::string backupFails = row + "the NV backup would fail after the switch to download mode";
  ExpectRefusals({After({"-p=3", "-m=1", "-f=" + prog}, backupFails),
                  After({"-p=1", "-m=1", "-f=" + prog}, backupFails),
                  After({"-p=3", "-m=2", "-f=" + prog}, row + "erase all would risk the module's NV")},
                 kQualcommLine);
  EXPECT_EQ(sim.Journal().find("download"), std::string::npos) << sim.Journal();
}

// Every run hands the package's partition and patch lists to the loaders: one that cannot
// be loaded is refused before the switch or, in download mode, before the handshake,
// naming the file and the parser's reason.
TEST_F(ConsoleInputRefusals, AListThatDoesNotLoad) {
  Modsim sim({}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());
  // The package with its partition list cut short, and a copy whose patch list holds no element.
  std::filesystem::copy(m_dir / "fw", m_dir / "fw_nopatch", std::filesystem::copy_options::recursive);
  const std::string patch = (m_dir / "fw_nopatch/patch_p4k_b256k.xml").string();
  ASSERT_TRUE(qmtest::WriteFile(patch, "<?xml version=\"1.0\" ?>\n<!-- no patch -->\n"));
  const std::string list = Fw("rawprogram_nand_p4k_b256k.xml");
  ASSERT_TRUE(qmtest::ReplaceFirst(list, "</data>", "<data>"));
  const std::vector<Refusal> refusals = {
      After({"-p=3", "-m=2", "-f=" + Fw("prog_firehose_nand.mbn")},
            "Can't load xml file: " + list + ": Error reading end tag. (line 10)"),
      After({"-p=3", "-m=1", "-f=" + (m_dir / "fw_nopatch/prog_firehose_nand.mbn").string()},
            "Can't find xml file root-element ! in " + patch),
  };
  ExpectRefusals(refusals, kQualcommLine);
  EXPECT_EQ(sim.Journal().find("download"), std::string::npos) << sim.Journal();

  SwitchToDownloadMode(sim);
  const std::size_t switched = sim.Journal().size();
  std::vector<Refusal> onQdloader = refusals;
  for (Refusal& r : onQdloader) r.args[0] = "-p=1";
  ExpectRefusals(onQdloader, kQualcommLine, {"QDLoader 9008 [ttyUSB0] (COM1)"});
  EXPECT_EQ(sim.Journal().find("qdloader:", switched), std::string::npos) << sim.Journal();
}
