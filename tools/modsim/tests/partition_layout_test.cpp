// The module's partition layout: where its partitions lie, and which one a place names.
#include "tools/modsim/PartitionLayout.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace modsim::flash {
namespace {

// The factory layout is the fixture package's list, so the package programs and its NV
// rows reach the partitions they name.
TEST(PartitionLayout, TheFactoryLayoutIsTheFixturePackagesList) {
  // Loading the fixture must give exactly FactoryLayout(), so editing either one alone fails.
  Layout layout;
  std::string error;
  ASSERT_TRUE(LoadLayout(std::string(std::getenv("QM_SOURCE_DIR")) + "/tests/fixtures/firmware/rawprogram_nand_p4k_b256k.xml",
                         &layout, &error))
      << error;
  EXPECT_EQ(layout, FactoryLayout());
}

// Place rows read {physical partition, start sector, sector count, sector size}; 0 for count or
// size means "the partition's own".
TEST(PartitionLayout, APlaceNamesOnlyThePartitionStartingThere) {
  // sbl 0-15, modem 16-79, efs2 80, fsg 112, system 128-255, all on physical partition 0.
  const struct Row {
    const char* name;
    Place place;
    const char* found;  // null: refused with `why`
    const char* why;
  } rows[] = {
      {"a partition's own place", {0, 80, 1, 4096}, "efs2", ""},
      {"no sector count: the whole partition", {0, 16, 0, 4096}, "modem", ""},
      {"fewer sectors than it holds", {0, 128, 2, 4096}, "system", ""},
      {"no sector size: the flash's", {0, 112, 1, 0}, "fsg", ""},
      {"sectors between partitions", {0, 81, 1, 4096}, nullptr,
       "no partition holds 1 sector from sector 81 of physical partition 0"},
      {"a start inside a partition", {0, 17, 1, 4096}, nullptr,
       "no partition holds 1 sector from sector 17 of physical partition 0 (modem is 64 sectors from sector 16 of "
       "physical partition 0)"},
      {"a span past its end", {0, 80, 2, 4096}, nullptr,
       "no partition holds 2 sectors from sector 80 of physical partition 0 (efs2 is 1 sector from sector 80 of "
       "physical partition 0)"},
      {"no sector count, inside a partition", {0, 20, 0, 4096}, nullptr,
       "no partition starts at sector 20 of physical partition 0 (modem is 64 sectors from sector 16 of physical "
       "partition 0)"},
      {"another physical partition", {1, 80, 1, 4096}, nullptr,
       "no partition holds 1 sector from sector 80 of physical partition 1"},
      {"another sector size", {0, 80, 1, 512}, nullptr, "sectors of 512 bytes asked of efs2, whose sectors hold 4096"},
  };
  // Worked example: {0,128,2,4096} is accepted because system starts at 128 and holds 128 sectors,
  // of which 2 fit; {0,80,2,4096} is refused because efs2 holds only 1.
  const Layout layout = FactoryLayout();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string why;
    // Refusal messages name the partition that starts at or contains the start sector, as for 17
    // inside modem 16-79; none is named for a gap such as 81, between efs2 and fsg.
    const Partition* found = FindAt(layout, row.place, &why);
    // "(none)" stands for null on both sides, so a match and a refusal are compared as plain
    // strings.
    EXPECT_EQ(found ? found->label : "(none)", row.found ? row.found : "(none)");
    // Success must leave `why` empty.
    EXPECT_EQ(why, row.why);
  }
}

// Each row is written to the same path and loaded into a layout that already holds the factory
// list; a refusal must leave that list untouched.
TEST(PartitionLayout, AListThatCannotPlaceItsPartitionsIsRefused) {
  const std::string dir = qmtest::MakeTempDir("qm-modsim-layout");
  // Every row built by this helper declares 4096-byte sectors.
  auto row = [](const std::string& attributes) { return "<program SECTOR_SIZE_IN_BYTES=\"4096\" " + attributes + " />"; };
  // A valid one-sector efs2 at sector 80, reused as the first row of the multi-row cases.
  const std::string efs2 = row("label=\"efs2\" start_sector=\"80\" num_partition_sectors=\"1\"");
  const struct Row {
    const char* name;
    std::string text;
    const char* error;  // after "<path>: ", null for a list it takes
  } rows[] = {
      {"two partitions, physical partition 0 when the row gives none",
       "<data>" + efs2 + row("label=\"efs2_x\" start_sector=\"81\" num_partition_sectors=\"2\" filename=\"x.img\"") +
           "</data>",
       nullptr},
      {"no program row", "<data><erase start_sector=\"0\" /></data>", "no program row"},
      {"a label that cannot name a file", "<data>" + row("label=\"../efs2\" start_sector=\"80\" num_partition_sectors=\"1\"") + "</data>",
       "a row's label \"../efs2\" cannot name a partition file"},
      {"a start sector that is no number",
       "<data>" + row("label=\"last\" start_sector=\"NUM_DISK_SECTORS-5.\" num_partition_sectors=\"5\"") + "</data>",
       "row last: start_sector \"NUM_DISK_SECTORS-5.\" is no number"},
      {"no sector count", "<data>" + row("label=\"efs2\" start_sector=\"80\"") + "</data>",
       "row efs2: num_partition_sectors \"\" is no number"},
      {"no sectors", "<data>" + row("label=\"efs2\" start_sector=\"80\" num_partition_sectors=\"0\"") + "</data>",
       "row efs2 holds no bytes"},
      {"a label twice", "<data>" + efs2 + row("label=\"efs2\" start_sector=\"90\" num_partition_sectors=\"1\"") + "</data>",
       "two rows are labelled efs2"},
      {"shared sectors", "<data>" + efs2 + row("label=\"efs3\" start_sector=\"79\" num_partition_sectors=\"2\"") + "</data>",
       "rows efs2 and efs3 share sectors"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string path = dir + "rawprogram_nand_test.xml";
    ASSERT_TRUE(qmtest::WriteFile(path, r.text));
    Layout layout = FactoryLayout();
    std::string error;
    // The return value must match whether the row expects an error.
    EXPECT_EQ(LoadLayout(path, &layout, &error), r.error == nullptr);
    if (r.error) {
      EXPECT_EQ(error, path + ": " + r.error);
      EXPECT_EQ(layout, FactoryLayout());
    } else {
      // Success replaces the factory list rather than merging into it; a missing physical
      // partition reads as 0, and the last field is true only for the row that has a filename.
      EXPECT_EQ(layout, (Layout{{"efs2", 0, 80, 1, 4096, false}, {"efs2_x", 0, 81, 2, 4096, true}}));
    }
  }
  // A file that cannot be read gets a message without the "<path>: " prefix the rows above use.
  std::string error;
  Layout layout;
  EXPECT_FALSE(LoadLayout(dir + "missing.xml", &layout, &error));
  EXPECT_EQ(error, "cannot read the partition list " + dir + "missing.xml");
}

}  // namespace
}  // namespace modsim::flash
