// The NV lists name each slot by its setting's text, at the place of the row the setting
// takes: the module finds the partition by that place, so an erase-all keeps its bytes
// whatever the slot is called.
#include "tests/e2e/wholepackage_e2e.h"
#include "tests/support/Files.h"

#include <map>
#include <utility>

namespace wholepackage_e2e {
namespace {

// A row after fsg that holds "fs" too: the last of them, it is the partition of the
// setting fs in the second pass.
const std::string kEfs2xRow =
    "  <program PAGES_PER_BLOCK=\"64\" SECTOR_SIZE_IN_BYTES=\"4096\" filename=\"\" label=\"efs2_x\" last_sector=\"121\" "
    "num_partition_sectors=\"2\" physical_partition_number=\"0\" start_sector=\"120\" />\n";

TEST_F(WholePackageE2e, NvSlotsNamedBySettingsRoundTripThroughEraseAll) {
  const std::string list = (m_dir / "fw/rawprogram_nand_p4k_b256k.xml").string();
  const std::string fixtureList = ReadBytes(list);
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::string extraRow;  // added to the package's list, which modsim then holds as its layout
    std::vector<std::pair<std::string, std::string>> kept;  // setting, partition at its row's place
  };
  const Case cases[] = {
      {"a setting that a row's label holds", {"NVRESERVE1=efs"}, "", {{"efs", "efs2"}, {"fsg", "fsg"}}},
      {"the second pass gives fs the row efs2_x",
       {"NVRESERVE1=efs2", "NVRESERVE2=fs"},
       kEfs2xRow,
       {{"efs2", "efs2"}, {"fs", "efs2_x"}}},
  };
  choices.eraseAll = true;
  choices.backupNv = true;
  for (const Case& c : cases) {
    for (const std::string& port : {kAtPort, kQdlPort}) {
      SCOPED_TRACE(std::string(c.name) + ", " + port);
      UseSettings(c.settings);
      std::string packageList = fixtureList;
      std::vector<std::string> layout;
      if (!c.extraRow.empty()) {
        packageList.insert(packageList.find("</data>"), c.extraRow);
        layout = {"--layout", list};
      }
      ASSERT_TRUE(qmtest::WriteFile(list, packageList));
      fs::remove_all(Work("ZVAK"));
      Modsim sim(ModsimArgs(layout), kClockSpeed);
      ASSERT_TRUE(sim.Ready()) << sim.Output();
      ASSERT_TRUE(sim.WaitForPort(3));
      choices.portType = port == kAtPort ? PORT_TYPE_AT : PORT_TYPE_QDLOADER;
      if (port == kQdlPort) SwitchToDownloadMode(sim);
      std::map<std::string, std::string> before;
      for (const auto& [setting, partition] : c.kept) {
        before[partition] = Partition(sim, partition);
        ASSERT_FALSE(before[partition].empty()) << partition;
      }

      std::string printed;
      EXPECT_EQ(RunConsole(port, Programmer(), &printed), 0) << printed << sim.Journal();

      const std::string journal = sim.Journal();
      EXPECT_TRUE(Has(journal, "qdloader: erase all")) << journal;
      for (const auto& [setting, partition] : c.kept) {
        SCOPED_TRACE(setting);
        EXPECT_TRUE(Partition(sim, partition) == before[partition]);
        const std::vector<std::string> dumps = qmtest::ListFiles(Work("ZVAK"), "*_" + setting + "_nvbak.zvak");
        ASSERT_EQ(dumps.size(), 1u) << printed;
        EXPECT_TRUE(ReadBytes(Work("ZVAK/" + dumps[0])) == before[partition]);
        // The journal names the partition found at the row's place, and the row's label.
        const std::string named = setting == partition ? "" : " for the row labelled " + setting;
        const std::string bytes = " (" + std::to_string(before[partition].size()) + " bytes)";
        EXPECT_TRUE(Has(journal, "qdloader: read " + partition + bytes + named)) << journal;
        EXPECT_TRUE(Has(journal, "qdloader: program " + partition + bytes + named)) << journal;
      }
    }
  }
}

}  // namespace
}  // namespace wholepackage_e2e
