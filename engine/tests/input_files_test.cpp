// The check both front ends make before a run touches the module: what each road reads.
#include "engine/InputFiles.h"

#include "platform/core/FileProbe.h"
#include "platform/core/Text.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using qm::InputRoad;
using qm::RunInputs;

namespace {

// A firmware package with every file some road reads, and an empty working folder.
class InputFilesTest : public testing::Test {
protected:
  void SetUp() override {
    m_root = qmtest::MakeTempDir("qm_input_files");
    MakePackage();
    m_oldDir = fs::current_path();
    fs::current_path(m_root + "work");
  }
  void TearDown() override { fs::current_path(m_oldDir); }

  // The package and the working folder afresh.
  void MakePackage() {
    fs::remove_all(m_root + "fw");
    fs::remove(m_root + "work/FHLoaderErase.xml");  // the working folder stays the process's own
    fs::create_directories(m_root + "fw");
    fs::create_directories(m_root + "work");
    for (const char* name : {"prog_firehose_nand.mbn", "rawprogram_nand_p4k.xml", "patch_p4k.xml",
                             "FHLoaderErase.xml", "flash.xml", "A01_A02-diff.zip"}) {
      Write("fw/" + std::string(name), "x");
    }
    Write("fw/modem_ver.txt", "QM100_FW_V01\n");
    Write("fw/NVbackup_modem.txt", "10 nv_slot_cycle_index\n");
  }

  void Write(const std::string& relative, const std::string& content) {
    std::ofstream(m_root + relative, std::ios::binary) << content;
  }
  std::string Fw(const std::string& name) const { return m_root + "fw/" + name; }

  std::string m_root;
  fs::path m_oldDir;
};

// A partition list whose fsg row asks for 2^64 bytes.
std::string OversizedRow() {
  return "<data><program label=\"efs2\" num_partition_sectors=\"1\" SECTOR_SIZE_IN_BYTES=\"4096\"/>"
         "<program label=\"fsg\" num_partition_sectors=\"4294967296\" SECTOR_SIZE_IN_BYTES=\"4294967296\"/></data>";
}

RunInputs Inputs(InputRoad road, const std::string& file, bool eraseAll = false) {
  RunInputs in;
  in.road = road;
  in.file = qm::Utf8ToWide(file);
  in.eraseAll = eraseAll;
  in.nvMethod = 3;
  in.nvFastFlash = 1;
  in.nvPartitions = true;
  in.nvReserve = {L"efs2", L"fsg"};
  return in;
}

}  // namespace

TEST_F(InputFilesTest, EachRoadIsCheckedForWhatItReads) {
  const std::string prog = Fw("prog_firehose_nand.mbn");
  struct Row {
    const char* name;
    std::function<void()> change;  // made to the package before the check
    RunInputs inputs;
    std::string fault;  // "" when the run may start
  } rows[] = {
      {"a whole package on the AT road", [] {}, Inputs(InputRoad::QualcommAt, prog), ""},
      {"erase all on the AT road", [] {}, Inputs(InputRoad::QualcommAt, prog, true), ""},
      {"a missing programmer", [] {}, Inputs(InputRoad::QualcommAt, Fw("prog_missing.mbn")),
       "Firehose programmer " + Fw("prog_missing.mbn") + " does not exist"},
      {"a folder as programmer", [&] { fs::create_directories(Fw("dir.mbn")); },
       Inputs(InputRoad::QualcommQdloader, Fw("dir.mbn")), "Firehose programmer " + Fw("dir.mbn") + " is a folder, not a file"},
      {"a device as programmer", [] {}, Inputs(InputRoad::QualcommAt, "/dev/null"),
       "Firehose programmer /dev/null is not a regular file"},
      {"a backup given to a whole-package run", [&] { Write("fw/SN1_efs2_nvbak.zvak", "x"); },
       Inputs(InputRoad::QualcommAt, Fw("SN1_efs2_nvbak.zvak")),
       "Firehose programmer " + Fw("SN1_efs2_nvbak.zvak") + " is not a *.mbn or *.elf file"},
      {"no partition list", [&] { fs::remove(Fw("rawprogram_nand_p4k.xml")); },
       Inputs(InputRoad::QualcommQdloader, prog), "FW package has no rawprogram_nand_*.xml beside " + prog},
      {"a partition list that is a folder",
       [&] { fs::remove(Fw("rawprogram_nand_p4k.xml")); fs::create_directories(Fw("rawprogram_nand_p4k.xml")); },
       Inputs(InputRoad::QualcommDiag, prog),
       "FW package's partition list " + Fw("rawprogram_nand_p4k.xml") + " is a folder, not a file"},
      {"no patch list", [&] { fs::remove(Fw("patch_p4k.xml")); }, Inputs(InputRoad::QualcommAt, prog),
       "FW package has no patch_*.xml beside " + prog},
      // modem_ver.txt is read by the AT road alone, and only with NVFASTFLASH set.
      {"no modem_ver.txt on the AT road", [&] { fs::remove(Fw("modem_ver.txt")); }, Inputs(InputRoad::QualcommAt, prog),
       "FW package's " + Fw("modem_ver.txt") + " does not exist"},
      {"no modem_ver.txt on the Diagnostics road", [&] { fs::remove(Fw("modem_ver.txt")); },
       Inputs(InputRoad::QualcommDiag, prog), ""},
      {"no modem_ver.txt with NVFASTFLASH 0", [&] { fs::remove(Fw("modem_ver.txt")); },
       [&] { RunInputs in = Inputs(InputRoad::QualcommAt, prog); in.nvFastFlash = 0; return in; }(), ""},
      // Erase all: the erase list in the package or in the working folder.
      {"erase all without an erase list", [&] { fs::remove(Fw("FHLoaderErase.xml")); },
       Inputs(InputRoad::QualcommAt, prog, true),
       "Erase all needs FHLoaderErase.xml in " + Fw("") + " or in the working folder"},
      {"erase all with the working folder's erase list",
       [&] { fs::remove(Fw("FHLoaderErase.xml")); Write("work/FHLoaderErase.xml", "x"); },
       Inputs(InputRoad::QualcommAt, prog, true), ""},
      {"no erase list without erase all", [&] { fs::remove(Fw("FHLoaderErase.xml")); },
       Inputs(InputRoad::QualcommAt, prog), ""},
      // Erase all keeps the NV only through what is backed up first.
      {"erase all with no NV partition configured", [] {},
       [&] { RunInputs in = Inputs(InputRoad::QualcommQdloader, prog, true); in.nvPartitions = false; return in; }(),
       "No NV partition is configured (NVRESERVE1 to NVRESERVE10 in ATSettings.ini are empty): erase all would lose "
       "the module's NV"},
      // Erase all relies on the NV dumps' check: a row whose size does not fit in 64 bits
      // is refused, one that lacks a number or gives 0 goes on unchecked.
      {"erase all with an NV row past 64 bits", [&] { Write("fw/rawprogram_nand_p4k.xml", OversizedRow()); },
       Inputs(InputRoad::QualcommAt, prog, true),
       "NV partition row fsg of " + Fw("rawprogram_nand_p4k.xml") +
           " gives num_partition_sectors 4294967296 and SECTOR_SIZE_IN_BYTES 4294967296, a size past 64 bits: its NV "
           "dump could not be checked, so erase all would risk the module's NV"},
      {"erase all with an NV row of more than 19 digits", [&] {
         Write("fw/rawprogram_nand_p4k.xml",
               "<data><program label=\"efs2\" num_partition_sectors=\"1\" SECTOR_SIZE_IN_BYTES=\"00000000000000004096\"/></data>");
       },
       Inputs(InputRoad::QualcommDiag, prog, true),
       "NV partition row efs2 of " + Fw("rawprogram_nand_p4k.xml") +
           " gives num_partition_sectors 1 and SECTOR_SIZE_IN_BYTES 00000000000000004096, a size past 64 bits: its NV "
           "dump could not be checked, so erase all would risk the module's NV"},
      {"an NV row past 64 bits without erase all", [&] { Write("fw/rawprogram_nand_p4k.xml", OversizedRow()); },
       Inputs(InputRoad::QualcommAt, prog), ""},
      {"a row past 64 bits that is no NV partition", [&] {
         Write("fw/rawprogram_nand_p4k.xml",
               "<data><program label=\"modem\" num_partition_sectors=\"99999999999\" SECTOR_SIZE_IN_BYTES=\"99999999999\"/></data>");
       },
       Inputs(InputRoad::QualcommAt, prog, true), ""},
      {"erase all with NV rows lacking a number or giving 0", [&] {
         Write("fw/rawprogram_nand_p4k.xml",
               "<data><program label=\"efs2\" SECTOR_SIZE_IN_BYTES=\"4096\"/>"
               "<program label=\"fsg\" num_partition_sectors=\"0\" SECTOR_SIZE_IN_BYTES=\"4096\"/></data>");
       },
       Inputs(InputRoad::QualcommAt, prog, true), ""},
      {"erase all on the Diagnostics road keeps the NV items", [] {},
       [&] { RunInputs in = Inputs(InputRoad::QualcommDiag, prog, true); in.nvPartitions = false; return in; }(), ""},
      {"erase all on the Diagnostics road without NV items (NVMETHOD 1)", [] {},
       [&] {
         RunInputs in = Inputs(InputRoad::QualcommDiag, prog, true);
         in.nvPartitions = false;
         in.nvMethod = 1;
         return in;
       }(),
       "No NV partition is configured (NVRESERVE1 to NVRESERVE10 in ATSettings.ini are empty): erase all would lose "
       "the module's NV"},
      {"erase all on the Diagnostics road with an empty NV list", [&] { Write("fw/NVbackup_modem.txt", "\n"); },
       Inputs(InputRoad::QualcommDiag, prog, true),
       "NVbackup_modem.txt in " + Fw("") + " is missing or lists no NV item: erase all would lose the module's NV"},
      {"no NV list without erase all", [&] { fs::remove(Fw("NVbackup_modem.txt")); },
       Inputs(InputRoad::QualcommDiag, prog), ""},
      // MediaTek and FOTA read their one file.
      {"a flash XML", [] {}, Inputs(InputRoad::MediaTek, Fw("flash.xml"), true), ""},
      {"a missing flash XML", [] {}, Inputs(InputRoad::MediaTek, Fw("none.xml")),
       "Flash XML " + Fw("none.xml") + " does not exist"},
      {"a diff package", [] {}, Inputs(InputRoad::Fota, Fw("A01_A02-diff.zip")), ""},
      {"a folder as diff package", [&] { fs::create_directories(Fw("B-diff.zip")); },
       Inputs(InputRoad::Fota, Fw("B-diff.zip")), "Diff package " + Fw("B-diff.zip") + " is a folder, not a file"},
      // A port of no kind reads nothing (the run itself says so).
      {"no road", [] {}, Inputs(InputRoad::QualcommNoRoad, Fw("none.mbn"), true), ""},
  };
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakePackage();
    row.change();
    EXPECT_EQ(qm::FirstInputFault(row.inputs), row.fault);
  }
}

TEST_F(InputFilesTest, AnUnreadableFileIsNamed) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  fs::permissions(Fw("patch_p4k.xml"), fs::perms::none);
  EXPECT_EQ(qm::FirstInputFault(Inputs(InputRoad::QualcommAt, Fw("prog_firehose_nand.mbn"))),
            "FW package's patch list " + Fw("patch_p4k.xml") + " cannot be read (permission denied)");
}

TEST(PathTextFault, NamesBytesThatAreNotUtf8) {
  struct Row {
    std::string path, fault;
  } rows[] = {
      {"/fw/prog_firehose_nand.mbn", ""},
      {"/fw/\xC3\xA9t\xC3\xA9/prog.mbn", ""},  // UTF-8 "été"
      {"/fw/caf\xE9/prog.mbn",
       "File path /fw/caf\\xE9/prog.mbn holds bytes that are not UTF-8: rename the file or its folder"},
      {"/fw/\xC3(\xFF\xFE.mbn",
       "File path /fw/\\xC3(\\xFF\\xFE.mbn holds bytes that are not UTF-8: rename the file or its folder"},
      // What a conversion left of such bytes (the window's text).
      {"/fw/caf\xEF\xBF\xBD/prog.mbn",
       "File path /fw/caf\\uFFFD/prog.mbn holds bytes that are not UTF-8: rename the file or its folder"},
  };
  for (const Row& row : rows) EXPECT_EQ(qm::PathTextFault(row.path), row.fault) << row.path;
}

TEST(ProbePath, TellsWhatThePathLeadsTo) {
  const std::string dir = qmtest::MakeTempDir("qm_probe");
  std::ofstream(dir + "file") << "x";
  EXPECT_EQ(qm::ProbePath(dir + "file"), qm::PathState::Readable);
  EXPECT_EQ(qm::ProbePath(dir + "none"), qm::PathState::Missing);
  EXPECT_EQ(qm::ProbePath(dir + "file/below"), qm::PathState::Missing);
  EXPECT_EQ(qm::ProbePath(dir), qm::PathState::Folder);
  EXPECT_EQ(qm::ProbePath("/dev/null"), qm::PathState::NotRegular);
  EXPECT_EQ(qm::ProbePath(""), qm::PathState::Missing);
}
