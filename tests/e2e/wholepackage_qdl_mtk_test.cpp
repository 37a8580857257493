// Whole-package update of a module already in download mode, and of a MediaTek module.
#include "tests/e2e/wholepackage_e2e.h"

namespace wholepackage_e2e {
namespace {

// The module is put into download mode before the run, so the whole-package update must skip
// waiting for the port to return and go straight to the download: a short Sahara handshake, the
// modem image written, no erase, then a reset.
TEST_F(WholePackageE2e, QdloaderRoadDownloadsWithoutWaitingForTheReturn) {
  choices.portType = PORT_TYPE_QDLOADER;
  Modsim sim(ModsimArgs({}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));
  SwitchToDownloadMode(sim);

  Outcome out = RunGui(kQdlPort, Programmer());

  EXPECT_EQ(out.succeededReboot, std::vector<WPARAM>{2});
  EXPECT_TRUE(out.failedRetry.empty());
  EXPECT_FALSE(out.Said("Waiting, prepare check port in device manager..."));
  EXPECT_EQ(Partition(sim, "modem"), ReadBytes((m_dir / "fw/NON-HLOS.ubi").string()));
  const std::string journal = sim.Journal();
  EXPECT_TRUE(Has(journal, "qdloader: sahara short handshake")) << journal;
  EXPECT_FALSE(Has(journal, "qdloader: erase"));
  EXPECT_TRUE(Has(journal, "qdloader: reset"));
}

TEST_F(WholePackageE2e, MediaTekFormatDownloadWritesEveryImage) {
  // Erasing everything turns the MediaTek run into a format download, which the journal must show
  // before each image line.
  choices.eraseAll = true;
  Modsim sim(ModsimArgs({"--family", "mediatek"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));

  Outcome out = RunGui(kAtPort, FlashXml(), PLAT_MTK);

  EXPECT_EQ(out.succeededReboot, std::vector<WPARAM>{2});
  // A single progress report, and it is 100, so no intermediate percentages reach the window.
  EXPECT_EQ(out.progress, std::vector<int>{100});
  EXPECT_EQ(out.childStarted, 1);
  EXPECT_TRUE(out.slotCleared);
  const std::string journal = sim.Journal();
  EXPECT_TRUE(Has(journal, "mtk: format-download begins")) << journal;
  // Each of the three images must be named in the simulator's journal; the lk partition's bytes
  // are then compared with the package file.
  for (const char* image : {"preloader", "lk", "system"}) EXPECT_TRUE(Has(journal, std::string("mtk: image ") + image));
  EXPECT_EQ(Partition(sim, "lk"), ReadBytes((m_dir / "fw/mtk/lk.img").string()));
}

TEST_F(WholePackageE2e, ConsoleMediaTekDownloadEndsWithTheNoticeBlocks) {
  Modsim sim(ModsimArgs({"--family", "mediatek"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));

  std::string printed;
  EXPECT_EQ(RunConsole(kAtPort, FlashXml(), &printed, PLAT_MTK), 0) << printed;
  // Every line of the notice block is 72 columns: the blank line is 72 spaces, and the stars line
  // is 2 spaces plus 70 stars.
  const std::string blank(72, ' '), stars = "  " + std::string(70, '*');
  std::string notice = "  Notice: Please reset or restart module!!!";
  // The notice text is 43 characters, so 29 spaces pad it to the block's 72 columns.
  notice.resize(72, ' ');
  EXPECT_TRUE(Has(printed, blank + "\n" + stars + "\n" + notice + "\n" + stars + "\n" + blank + "\n")) << printed;
  EXPECT_TRUE(Has(printed, blank + "\n  **************** [Info] MTK Plat: FW Download Finish *****************\n" + blank + "\n"));
  EXPECT_FALSE(Has(printed, "[CALL]---->: Downloading"));  // the flash tool's runner prints only its start line
  EXPECT_TRUE(Has(sim.Journal(), "mtk: download begins"));
}

TEST_F(WholePackageE2e, ConsoleMediaTekDownloadFailureGivesItsCode) {
  // The simulator makes the MTK loader fail, and the console run must return DL_ERR_NV_READ and
  // print both failure lines.
  Modsim sim(ModsimArgs({"--family", "mediatek", "--fault", "loader-fail:mtk"}), kClockSpeed);
  ASSERT_TRUE(sim.Ready()) << sim.Output();
  ASSERT_TRUE(sim.WaitForPort(3));

  std::string printed;
  EXPECT_EQ(RunConsole(kAtPort, FlashXml(), &printed, PLAT_MTK), DL_ERR_NV_READ) << printed;
  EXPECT_TRUE(Has(printed, "[info] Call MTK plat quenmark process fail!!!\n"));
  EXPECT_TRUE(Has(printed, "  ********************  WholePackageUpdate FAILED  *********************\n"));
}

}  // namespace
}  // namespace wholepackage_e2e
