// The stand-in loaders against modsim's download mode: each step changes the module's
// flash state as it should, and each failure shows as a line holding "FAIL".
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/diag/DiagFrames.h"
#include "support/Modsim.h"
#include "tests/support/TempDir.h"
#include "tests/support/Files.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Exit code and whole output of one loader run; when the process cannot be started the default
// object comes back, with exitCode still -1 and no output.
struct ToolRun {
  std::string output;
  int exitCode = -1;
  // As the engine judges it: "FAIL" in any letter case.
  bool Failed() const {
    // Works on an upper-cased copy, so "fail", "Failed" and "FAIL" all count; "sahara failed"
    // becomes "SAHARA FAILED", which holds "FAIL".
    std::string upper = output;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find("FAIL") != std::string::npos;
  }
};

// QM_SOURCE_DIR must be set in the test environment; the result ends in a slash, so file names are
// appended to it directly.
std::string FixtureDir() { return std::string(std::getenv("QM_SOURCE_DIR")) + "/tests/fixtures/firmware/"; }

// A file that cannot be read yields "<missing>", so tests compare against that marker to check
// that a partition or backup is absent, while an empty file yields "".
std::string FileText(const std::string& path) {
  std::string text;
  return qm::ReadFile(path, &text) ? text : "<missing>";
}

// The search restarts one character after each hit, so overlapping matches count: "aaa" holds "aa"
// twice.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Waits (real time) until the module has come up in normal mode `times` times in all.
bool WaitForNormalMode(const Modsim& sim, std::size_t times) {
  // Polls the journal every 20 ms for about 20 s, not counting the time spent reading it. The
  // count covers the whole journal, so times = 2 means the first start plus one return after a
  // reset.
  for (int waited = 0; waited < 20000; waited += 20) {
    if (Count(sim.Journal(), "ports up: normal mode") >= times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The tool name is turned into a full path under Modsim::BinDir() and put in front of the
// arguments.
ToolRun RunTool(const std::string& tool, std::vector<std::string> args, const std::string& workDir = "") {
  args.insert(args.begin(), Modsim::BinDir() + tool);
  ToolRun run;
  auto process = qm::Process::Start(args, workDir);
  if (!process) return run;
  // Output is read until Read returns 0, and only then is Wait called, so the tool never blocks on
  // a full pipe while this side waits for its exit.
  char buffer[2048];
  while (std::size_t n = process->Read(buffer, sizeof buffer)) run.output.append(buffer, n);
  run.exitCode = process->Wait();
  return run;
}

// A module in download mode, a working folder, and the loaders' common arguments.
class DownloadMode {
public:
  // sim is declared first, so the module is started before the working folder exists. work is
  // joined to names by plain concatenation, so it has to end with a separator. ZVAK is made here
  // because the NV lists back up into ZVAK/, and the fixture is copied so the loaders find it from
  // the working folder.
  explicit DownloadMode(std::vector<std::string> modsimArgs = {}) : sim(std::move(modsimArgs)) {
    // The folder's name holds "fail": ordinary output must not show it, since the
    // engine takes "fail" anywhere in a loader's output for the failure mark.
    work = qmtest::MakeTempDir("qm-loaders-failsafe");
    qm::MakeDirs(work + "ZVAK");
    std::filesystem::copy(FixtureDir(), work + "fw", std::filesystem::copy_options::recursive);
    fw = work + "fw/";
  }
  // Runs before the members are destroyed, so the folder is removed while sim is still alive.
  ~DownloadMode() {
    if (!work.empty()) std::filesystem::remove_all(work);
  }

  // Writes the DIAG download-switch frame to the Diagnostics port, as the engine does.
  bool SendSwitchFrame() {
    // Opens the simulated device node under sim.Root() rather than the host's /dev; O_NOCTTY keeps
    // it from becoming the test's controlling terminal.
    const int fd = ::open((sim.Root() + "dev/ttyUSB0").c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return false;
    const qm::diag::Bytes frame = qm::diag::EncodeFrame(qm::diag::DownloadSwitchPacket());
    // A short write counts as a failure; the descriptor is closed in either case.
    const bool written = ::write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    ::close(fd);
    return written;
  }
  // The && stops early, so an unwritable frame returns false without waiting for the journal.
  bool Enter() { return SendSwitchFrame() && sim.WaitForJournal("ports up: download mode"); }

  std::string Port() const { return "/dev/ttyUSB0"; }  // found under the device root
  // Reads the simulated partition by label; "<missing>" means the partition has no file, which is
  // how erased or never-written partitions show.
  std::string Partition(const std::string& label) const { return FileText(sim.StateDir() + "partitions/" + label + ".bin"); }

  // The short form passes only the port and the programmer; the long form adds the extra flags,
  // and the journal tells the two apart as short and long handshake.
  ToolRun Sahara(bool longForm = false) {
    const std::string programmer = "13:" + fw + "prog_firehose_nand.mbn";
    if (longForm) return RunTool("ProtocolServer.exe", {"-v", "1", "-p", Port(), "-s", programmer, "-c", "1", "-x"});
    return RunTool("ProtocolServer.exe", {"-p", Port(), "-s", programmer});
  }
  // Runs in the working folder, so relative list names such as those written by WriteNvXml resolve
  // there, while searchPath tells the loader where the images lie.
  ToolRun SendXml(const std::string& xml, const std::string& searchPath) {
    return RunTool("BinLoader.exe",
                   {"--port=" + Port(), "--sendxml=" + xml, "--search_path=" + searchPath, "--noprompt",
                    "--showpercentagecomplete", "--zlpawarehost=1", "--memoryname=nand"},
                   work);
  }
  // Runs one bare action, for example --reset or --setactivepartition=0, with the common options.
  ToolRun BinLoader(const std::string& action) {
    return RunTool("BinLoader.exe", {"--port=" + Port(), action, "--noprompt", "--zlpawarehost=1", "--memoryname=nand"}, work);
  }
  // An NV read or write list as the engine generates it, in the working folder.
  void WriteNvXml(const std::string& name, const std::string& element) {
    // Two one-sector rows of 4096 bytes: efs2 from sector 80 and fsg from sector 112, each with a
    // file under ZVAK/. With "read" they back the partitions up, and with "program" they write
    // them back.
    qmtest::WriteFile(work + name,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<data>\n"
                  "    <" + element + " PAGES_PER_BLOCK=\"64\" SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"ZVAK/8640_efs2_nvbak.zvak\" "
                  "label=\"efs2\" last_sector=\"80\" num_partition_sectors=\"1\" physical_partition_number=\"0\" start_sector=\"80\" />\n"
                  "    <" + element + " PAGES_PER_BLOCK=\"64\" SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"ZVAK/8640_fsg_nvbak.zvak\" "
                  "label=\"fsg\" last_sector=\"112\" num_partition_sectors=\"1\" physical_partition_number=\"0\" start_sector=\"112\" />\n"
                  "</data>\n");
  }

  Modsim sim;
  std::string work;
  std::string fw;  // a copy of the package fixture inside the working folder
};

TEST(LoadersStandins, WholeSequenceChangesTheFlashStepByStep) {
  DownloadMode dl;
  ASSERT_TRUE(dl.sim.Ready());
  // The originals are captured before any step, so the backup and the later restore can be
  // compared with them.
  const std::string efs2 = dl.Partition("efs2");
  const std::string fsg = dl.Partition("fsg");
  // One full sector, matching the single 4096-byte sector of the efs2 row in the NV lists.
  ASSERT_EQ(efs2.size(), 4096u);
  ASSERT_TRUE(dl.Enter());

  ToolRun run = dl.Sahara();
  EXPECT_FALSE(run.Failed()) << run.output;
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(dl.sim.Journal().find("sahara short handshake, programmer prog_firehose_nand.mbn"), std::string::npos);

  dl.WriteNvXml("Zorvane_NVBak_Read.xml", "read");
  run = dl.SendXml("Zorvane_NVBak_Read.xml", dl.fw);
  EXPECT_FALSE(run.Failed()) << run.output;
  // The backup files must match the captured partitions byte for byte.
  EXPECT_EQ(FileText(dl.work + "ZVAK/8640_efs2_nvbak.zvak"), efs2);
  EXPECT_EQ(FileText(dl.work + "ZVAK/8640_fsg_nvbak.zvak"), fsg);

  // The erase list leaves both efs2 and the NV item file without a file.
  run = dl.SendXml(dl.fw + "FHLoaderErase.xml", dl.fw);
  EXPECT_FALSE(run.Failed()) << run.output;
  EXPECT_EQ(dl.Partition("efs2"), "<missing>");
  EXPECT_EQ(FileText(dl.sim.StateDir() + "nv/550.bin"), "<missing>");

  run = dl.SendXml("rawprogram_nand_p4k_b256k.xml", dl.fw);
  EXPECT_FALSE(run.Failed()) << run.output;
  EXPECT_NE(run.output.find("33.33%"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("100.00%"), std::string::npos) << run.output;
  EXPECT_EQ(dl.Partition("sbl"), FileText(FixtureDir() + "sbl1.mbn"));
  EXPECT_EQ(dl.Partition("modem"), FileText(FixtureDir() + "NON-HLOS.ubi"));
  EXPECT_EQ(dl.Partition("system"), FileText(FixtureDir() + "system.img"));
  // efs2 is still missing after programming, so the erase is not undone by this list.
  EXPECT_EQ(dl.Partition("efs2"), "<missing>");  // rows without a file are skipped

  run = dl.SendXml("patch_p4k_b256k.xml", dl.fw);
  EXPECT_FALSE(run.Failed()) << run.output;
  EXPECT_EQ(FileText(dl.sim.StateDir() + "patches.txt"), "2 16 4 256\n");

  dl.WriteNvXml("Zorvane_NVBak_Write.xml", "program");
  run = dl.SendXml("Zorvane_NVBak_Write.xml", dl.fw);
  EXPECT_FALSE(run.Failed()) << run.output;
  // Restoring from the backup made before the erase brings both partitions back to their captured
  // contents.
  EXPECT_EQ(dl.Partition("efs2"), efs2);
  EXPECT_EQ(dl.Partition("fsg"), fsg);

  run = dl.BinLoader("--setactivepartition=0");
  EXPECT_FALSE(run.Failed()) << run.output;
  EXPECT_EQ(FileText(dl.sim.StateDir() + "active_partition"), "0\n");

  run = dl.BinLoader("--reset");
  EXPECT_FALSE(run.Failed()) << run.output;
  EXPECT_EQ(run.exitCode, 0);
  // Two normal-mode starts in total: the module's first start and its return after this reset.
  EXPECT_TRUE(WaitForNormalMode(dl.sim, 2));
  EXPECT_NE(dl.sim.Journal().find("qdloader: reset"), std::string::npos);
}

TEST(LoadersStandins, SaharaResetThenLongHandshakeAndShortReset) {
  // The Sahara reset sequence: reset the Sahara state, load the programmer again, restart.
  DownloadMode dl;
  ASSERT_TRUE(dl.Enter());
  ASSERT_FALSE(dl.Sahara().Failed());
  // With -k the journal must record a Sahara reset; the next step then shows that the programmer
  // was dropped with it.
  ToolRun run = RunTool("ProtocolServer.exe", {"-p", dl.Port(), "-k"});
  EXPECT_FALSE(run.Failed()) << run.output;
  EXPECT_NE(dl.sim.Journal().find("qdloader: sahara reset"), std::string::npos);
  // The programmer is gone until the next handshake.
  run = dl.BinLoader("--setactivepartition=0");
  EXPECT_TRUE(run.Failed()) << run.output;
  // Only a fresh handshake, in its long form here, loads the programmer again.
  run = dl.Sahara(true);
  EXPECT_FALSE(run.Failed()) << run.output;
  EXPECT_NE(dl.sim.Journal().find("sahara long handshake"), std::string::npos);
  // Reset without the zlp and memory options, so the shorter command line is accepted too.
  run = RunTool("BinLoader.exe", {"--port=" + dl.Port(), "--reset", "--noprompt"});
  EXPECT_FALSE(run.Failed()) << run.output;
  EXPECT_TRUE(WaitForNormalMode(dl.sim, 2));
}

TEST(LoadersStandins, EachNamedStepFailsOnRequest) {
  // Runs the steps in order and checks that the step named by the fault is the first to fail.
  const std::vector<std::string> steps = {"sahara", "read", "erase", "program", "patch", "write", "setactive", "reset"};
  for (const std::string& failing : steps) {
    SCOPED_TRACE(failing);
    // Each named fault gets a fresh module and working folder, so the failure of one step cannot
    // carry over to the next case.
    DownloadMode dl({"--fault", "loader-fail:" + failing});
    ASSERT_TRUE(dl.Enter());
    dl.WriteNvXml("Zorvane_NVBak_Read.xml", "read");
    dl.WriteNvXml("Zorvane_NVBak_Write.xml", "program");
    // A vector of pairs keeps the steps in the same order as the whole-sequence test, which the
    // fault relies on.
    std::vector<std::pair<std::string, std::function<ToolRun()>>> sequence = {
        {"sahara", [&] { return dl.Sahara(); }},
        {"read", [&] { return dl.SendXml("Zorvane_NVBak_Read.xml", dl.fw); }},
        {"erase", [&] { return dl.SendXml(dl.fw + "FHLoaderErase.xml", dl.fw); }},
        {"program", [&] { return dl.SendXml("rawprogram_nand_p4k_b256k.xml", dl.fw); }},
        {"patch", [&] { return dl.SendXml("patch_p4k_b256k.xml", dl.fw); }},
        {"write", [&] { return dl.SendXml("Zorvane_NVBak_Write.xml", dl.fw); }},
        {"setactive", [&] { return dl.BinLoader("--setactivepartition=0"); }},
        {"reset", [&] { return dl.BinLoader("--reset"); }},
    };
    for (auto& [step, action] : sequence) {
      const ToolRun run = action();
      // The faulted step must fail, end with a nonzero code and name the fault; the break keeps
      // later steps from running against a module in an unknown state.
      if (step == failing) {
        EXPECT_TRUE(run.Failed()) << run.output;
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.output.find("loader-fail:" + failing), std::string::npos) << run.output;
        break;
      }
      // Every step before the faulted one must run cleanly.
      EXPECT_FALSE(run.Failed()) << step << ": " << run.output;
    }
  }
}

TEST(LoadersStandins, BadInputsFailWithoutCrashing) {
  DownloadMode dl;
  ASSERT_TRUE(dl.Enter());
  struct Case {
    const char* name;
    std::function<ToolRun()> run;
  };
  // No handshake happens before the first case, so the programmer is not loaded when it runs.
  const Case cases[] = {
      {"Firehose before the programmer is loaded", [&] { return dl.SendXml("rawprogram_nand_p4k_b256k.xml", FixtureDir()); }},
      {"missing programmer", [&] { return RunTool("ProtocolServer.exe", {"-p", dl.Port(), "-s", "13:/nonexistent/prog.mbn"}); }},
      {"programmer that is no ELF image",
       [&] { return RunTool("ProtocolServer.exe", {"-p", dl.Port(), "-s", "13:" + FixtureDir() + "modem_ver.txt"}); }},
      {"port that does not exist", [&] { return RunTool("ProtocolServer.exe", {"-p", "/dev/ttyUSB9", "-s", "13:" + FixtureDir() + "prog_firehose_nand.mbn"}); }},
      {"unknown option", [&] { return RunTool("BinLoader.exe", {"--port=" + dl.Port(), "--reset", "--force"}); }},
      {"missing XML list", [&] { return dl.SendXml("rawprogram_nand_missing.xml", FixtureDir()); }},
      {"empty XML name", [&] { return dl.SendXml("", FixtureDir()); }},
      {"unreadable XML list", [&] { return dl.SendXml(FixtureDir() + "sbl1.mbn", FixtureDir()); }},
      {"flash XML missing", [&] { return RunTool("MTK_Flash_Tool/ThinModemFlashTool.exe", {"-b", "-c", "download", "-t", "auto", "-f", "/nonexistent/flash.xml"}); }},
      {"no MediaTek module", [&] { return RunTool("MTK_Flash_Tool/ThinModemFlashTool.exe", {"-b", "-c", "download", "-t", "auto", "-f", FixtureDir() + "mtk/flash.xml"}); }},
  };
  for (const Case& c : cases) {
    const ToolRun run = c.run();
    EXPECT_TRUE(run.Failed()) << c.name << ": " << run.output;
    // Exactly 1, the code for a refused input; a crash or a signal would give something else.
    EXPECT_EQ(run.exitCode, 1) << c.name;  // an orderly end, not a crash
  }
  // A program row whose image is missing: nothing is written.
  qmtest::WriteFile(dl.work + "broken.xml",
                "<data><program filename=\"nothere.img\" label=\"system\" start_sector=\"0\" "
                "num_partition_sectors=\"1\" SECTOR_SIZE_IN_BYTES=\"4096\"/></data>");
  // The handshake is done first, so the broken list fails because of its missing image and not
  // because of a missing programmer.
  ASSERT_FALSE(dl.Sahara().Failed());
  const ToolRun run = dl.SendXml("broken.xml", FixtureDir());
  EXPECT_TRUE(run.Failed()) << run.output;
  // The refused row must leave no partial system partition behind.
  EXPECT_EQ(dl.Partition("system"), "<missing>");
}

// A row reaches the partition at its place, whatever its label; sectors that no
// partition holds from its start are refused, and nothing is read or written.
TEST(LoadersStandins, RowsReachThePartitionAtTheirPlaceWhateverTheirLabel) {
  DownloadMode dl;
  ASSERT_TRUE(dl.Enter());
  ASSERT_FALSE(dl.Sahara().Failed());
  const std::string efs2 = dl.Partition("efs2");
  // A full sector of a byte that differs from the original, so a program row's effect can be seen.
  const std::string changed(4096, 'X');
  ASSERT_TRUE(qmtest::WriteFile(dl.work + "changed.bin", changed));
  // Sector 81 lies between efs2, one sector from 80, and fsg from 112, so no partition starts
  // there.
  const std::string gap = "no partition holds 1 sector from sector 81 of physical partition 0";
  const struct Case {
    const char* name;
    const char* element;
    const char* label;
    const char* start;
    const char* sectors;
    const char* file;
    // Empty means the row succeeds; otherwise the output must hold "FAIL: " followed by this text.
    std::string failure;  // empty: it succeeds
  } cases[] = {
      {"a read named by a setting's text", "read", "efs", "80", "1", "ZVAK/efs.zvak", ""},
      {"a program named after another partition", "program", "fsg", "80", "1", "changed.bin", ""},
      {"an erase named after no partition", "erase", "gone", "112", "1", "", ""},
      {"a read between partitions", "read", "efs2", "81", "1", "ZVAK/gap.zvak", "READ: " + gap},
      {"a read from inside a partition", "read", "modem", "17", "1", "ZVAK/inside.zvak",
       "READ: no partition holds 1 sector from sector 17 of physical partition 0 (modem is 64 sectors from sector 16 "
       "of physical partition 0)"},
      {"a read past a partition's end", "read", "efs2", "80", "2", "ZVAK/past.zvak",
       "READ: no partition holds 2 sectors from sector 80 of physical partition 0 (efs2 is 1 sector from sector 80 "
       "of physical partition 0)"},
      {"a program between partitions", "program", "efs2", "81", "1", "changed.bin", "PROGRAM: " + gap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same one-row list, so only its own row is sent.
    ASSERT_TRUE(qmtest::WriteFile(dl.work + "place.xml", std::string("<data><") + c.element +
                                                            " SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"" + c.file +
                                                            "\" label=\"" + c.label +
                                                            "\" num_partition_sectors=\"" + c.sectors +
                                                            "\" physical_partition_number=\"0\" start_sector=\"" +
                                                            c.start + "\" /></data>"));
    const ToolRun run = dl.SendXml("place.xml", dl.fw);
    // Success and failure must match the case exactly, in both directions.
    EXPECT_EQ(run.Failed(), !c.failure.empty()) << run.output;
    if (!c.failure.empty()) {
      EXPECT_NE(run.output.find("FAIL: " + c.failure), std::string::npos) << run.output;
    }
  }
  // The read labelled efs reached efs2 through its place at sector 80.
  EXPECT_TRUE(FileText(dl.work + "ZVAK/efs.zvak") == efs2);
  // The program row labelled fsg at sector 80 overwrote efs2.
  EXPECT_TRUE(dl.Partition("efs2") == changed);
  // The erase labelled gone at sector 112 removed fsg.
  EXPECT_EQ(dl.Partition("fsg"), "<missing>");
  // Refused reads leave no file, so only the first case's backup is present.
  EXPECT_EQ(qmtest::ListFiles(dl.work + "ZVAK", "*"), std::vector<std::string>{"efs.zvak"});  // none of a refused read
  const std::string journal = dl.sim.Journal();
  for (const char* line : {"qdloader: read efs2 (4096 bytes) for the row labelled efs\n",
                           "qdloader: program efs2 (4096 bytes) for the row labelled fsg\n",
                           "qdloader: erase fsg (4096 bytes) for the row labelled gone\n",
                           "qdloader: refused: no partition holds 1 sector from sector 81"})
    EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
}

TEST(LoadersStandins, NoQdloaderKeepsTheModuleInNormalMode) {
  // With this fault, both switch routes must be ignored and the module must stay in normal mode.
  DownloadMode dl({"--fault", "no-qdloader"});
  ASSERT_TRUE(dl.sim.Ready());
  ASSERT_TRUE(dl.SendSwitchFrame());
  EXPECT_TRUE(dl.sim.WaitForJournal("diag: download switch ignored (no-qdloader)"));
  // The AT switch as the engine sends it.
  const int fd = ::open((dl.sim.Root() + "dev/ttyUSB2").c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  // Written to the simulated AT port under the device root.
  const std::string command = "at+qsyscmd=\"sys_reboot edl\"\r\n";
  EXPECT_EQ(::write(fd, command.data(), command.size()), static_cast<ssize_t>(command.size()));
  EXPECT_TRUE(dl.sim.WaitForJournal("AT download switch ignored (no-qdloader)"));
  ::close(fd);
  // Download mode must never have come up.
  EXPECT_EQ(dl.sim.Journal().find("ports up: download mode"), std::string::npos);
}

TEST(LoadersStandins, MediaTekDownloadAndFormatDownload) {
  for (bool format : {false, true}) {
    SCOPED_TRACE(format ? "format-download" : "download");
    // A fresh module of the other family for each pass, so the format pass starts from an unwiped
    // flash.
    Modsim sim({"--family", "mediatek"});
    ASSERT_TRUE(sim.Ready());
    // efs2 must exist beforehand, otherwise the wipe checked below could not be seen.
    ASSERT_NE(FileText(sim.StateDir() + "partitions/efs2.bin"), "<missing>");
    const ToolRun run = RunTool("MTK_Flash_Tool/ThinModemFlashTool.exe",
                                {"-b", "-c", format ? "format-download" : "download", "-t", "auto", "-f",
                                 FixtureDir() + "mtk/flash.xml"});
    EXPECT_FALSE(run.Failed()) << run.output;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(FileText(sim.StateDir() + "partitions/preloader.bin"), FileText(FixtureDir() + "mtk/preloader.bin"));
    EXPECT_EQ(FileText(sim.StateDir() + "partitions/lk.bin"), FileText(FixtureDir() + "mtk/lk.img"));
    EXPECT_EQ(FileText(sim.StateDir() + "partitions/system.bin"), FileText(FixtureDir() + "mtk/system.img"));
    // Formatting wipes what the package does not bring.
    EXPECT_EQ(FileText(sim.StateDir() + "partitions/efs2.bin") == "<missing>", format);
    EXPECT_TRUE(WaitForNormalMode(sim, 2));
    EXPECT_NE(sim.Journal().find("mtk: download done, rebooting"), std::string::npos);
  }
  Modsim failing({"--family", "mediatek", "--fault", "loader-fail:mtk"});
  const ToolRun run = RunTool("MTK_Flash_Tool/ThinModemFlashTool.exe",
                              {"-b", "-c", "download", "-t", "auto", "-f", FixtureDir() + "mtk/flash.xml"});
  EXPECT_TRUE(run.Failed()) << run.output;
  // The faulted run must leave the system partition unwritten.
  EXPECT_EQ(FileText(failing.StateDir() + "partitions/system.bin"), "<missing>");
}

}  // namespace
