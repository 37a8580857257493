// The check both front ends make before a run touches the module: what each road reads.
#include "engine/InputFiles.h"

#include "platform/core/FileProbe.h"
#include "platform/core/Paths.h"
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

// A partition list with a row of each label.
std::string ListOf(std::initializer_list<const char*> labels) {
  // The list opens with a root element named data, which the checks load as XML before they look
  // at its program rows.
  std::string list = "<data>";
  for (const char* label : labels) {
    // Each row is one sector of 4096 bytes, so a size check computes 1 × 4096 = 4096, far inside
    // 64 bits; only the label decides whether a row counts as an NV partition.
    list += "<program label=\"" + std::string(label) + "\" num_partition_sectors=\"1\" SECTOR_SIZE_IN_BYTES=\"4096\"/>";
  }
  // With no labels the result is "<data></data>", a list that loads but has no rows.
  return list + "</data>";
}

// An erase list: the whole flash.
constexpr const char* kEraseList = "<data><erase start_sector=\"0\" num_partition_sectors=\"0\"/></data>";

// A firmware package with every file some road reads, and an empty working folder.
class InputFilesTest : public testing::Test {
protected:
  // The package, including the work folder, is built before the process moves into work, because
  // current_path needs the folder to exist; relative names such as FHLoaderErase.xml and ZVAK are
  // then resolved inside work.
  void SetUp() override {
    // Every path below is built by appending a name such as "fw/" or "work" to this root.
    m_root = qmtest::MakeTempDir("qm_input_files");
    MakePackage();
    // The earlier current folder is kept so TearDown can leave the temporary tree; other tests in
    // the same executable then run from where they started.
    m_oldDir = fs::current_path();
    fs::current_path(m_root + "work");
  }
  // Undoes both process-wide changes the fixture makes, the current folder and the program folder
  // passed to SetExecutableDirForTests, so no later test inherits them.
  void TearDown() override {
    fs::current_path(m_oldDir);
    qm::SetExecutableDirForTests("");
  }

  // The package, the loaders beside the program and the working folder afresh.
  void MakePackage() {
    // Each table row calls MakePackage again, so whatever the previous row removed, replaced or
    // stripped of permissions in fw or bin is thrown away here and built anew.
    fs::remove_all(m_root + "fw");
    fs::remove_all(m_root + "bin");
    // Only the entries inside work are removed, not work itself, because work is the process's
    // current folder.
    fs::remove_all(m_root + "work/ZVAK");
    fs::remove(m_root + "work/FHLoaderErase.xml");  // the working folder stays the process's own
    // The loaders go back to bin/ on each rebuild, which also resets the program folder after a
    // row has moved it to a deep folder.
    InstallLoaders(m_root + "bin/");
    fs::create_directories(m_root + "fw");
    fs::create_directories(m_root + "work");
    // These files are only tested for presence or size, so one byte is enough; the byte also keeps
    // the diff package from counting as empty (0 bytes).
    for (const char* name : {"prog_firehose_nand.mbn", "flash.xml", "A01_A02-diff.zip"}) {
      Write("fw/" + std::string(name), "x");
    }
    Write("fw/FHLoaderErase.xml", kEraseList);
    // The two labels match the default NV settings from Inputs (efs2, then fsg), so the default
    // package passes every NV row check.
    Write("fw/rawprogram_nand_p4k.xml", ListOf({"efs2", "fsg"}));
    // A root element with no children loads as a document, unlike the empty and comment-only patch
    // lists of later rows.
    Write("fw/patch_p4k.xml", "<patches/>");
    // The AT road reads this file when nvFastFlash is set, as the modem_ver.txt rows show.
    Write("fw/modem_ver.txt", "QM100_FW_V01\n");
    // One listed NV item, so the Diagnostics road's erase all finds something to keep.
    Write("fw/NVbackup_modem.txt", "10 nv_slot_cycle_index\n");
  }

  // Runnable stand-ins for the two Qualcomm loaders in `dir`, the program's folder from now on.
  void InstallLoaders(const std::string& dir) {
    // A folder other than bin/ may be passed, as the rows for deep folders do, and it is created
    // first.
    fs::create_directories(dir);
    for (const char* loader : {"ProtocolServer.exe", "BinLoader.exe"}) {
      // A shell script whose #! line ends in "\n" alone; the wrapper row replaces it with a "\r\n"
      // version to show the interpreter check.
      std::ofstream(dir + loader) << "#!/bin/sh\n";
      // owner_all includes the owner's execute bit, which the loader checks require; the row that
      // clears it gets a "not executable" fault.
      fs::permissions(dir + loader, fs::perms::owner_all);
    }
    // From here on the checks look for ProtocolServer.exe and BinLoader.exe in dir.
    qm::SetExecutableDirForTests(dir);
  }

  // The path is relative to the temporary root, not to the current folder. Binary mode writes text
  // such as "\r\n" byte for byte. The unnamed stream closes at the end of the statement, so the
  // file is complete before any check reads it.
  void Write(const std::string& relative, const std::string& content) {
    std::ofstream(m_root + relative, std::ios::binary) << content;
  }
  // Fw and Bin build the absolute paths that the expected messages quote. Bin always points to
  // root/bin/, even after a row moved the loaders elsewhere.
  std::string Fw(const std::string& name) const { return m_root + "fw/" + name; }
  std::string Bin(const std::string& name) const { return m_root + "bin/" + name; }

  // Set once in SetUp; all fixture paths start with it.
  std::string m_root;
  // Restored in TearDown.
  fs::path m_oldDir;
};

// A partition list whose fsg row asks for 2^64 bytes.
std::string OversizedRow() {
  // 4294967296 is 2^32, and 2^32 × 2^32 = 2^64, one past the largest 64-bit value, so only the
  // product overflows, not either number. The efs2 row is ordinary, which makes fsg the row the
  // message names.
  return "<data><program label=\"efs2\" num_partition_sectors=\"1\" SECTOR_SIZE_IN_BYTES=\"4096\"/>"
         "<program label=\"fsg\" num_partition_sectors=\"4294967296\" SECTOR_SIZE_IN_BYTES=\"4294967296\"/></data>";
}

// Every row starts from these settings and changes at most a field or two, so the expected fault
// comes from that change alone.
RunInputs Inputs(InputRoad road, const std::string& file, bool eraseAll = false) {
  RunInputs in;
  in.road = road;
  in.file = qm::Utf8ToWide(file);
  in.eraseAll = eraseAll;
  // With 3 the Diagnostics road's erase all is accepted without NV partitions, because it keeps
  // the NV items; the rows using 1 expect it refused.
  in.nvMethod = 3;
  // A value of 1 is what makes the AT road read modem_ver.txt; the row setting 0 accepts a package
  // without it.
  in.nvFastFlash = 1;
  in.backupNv = true;
  in.nvPartitions = true;
  // The messages show each entry's position as its number, so efs2 is NVRESERVE1 and fsg is
  // NVRESERVE2.
  in.nvReserve = {L"efs2", L"fsg"};
  return in;
}

}  // namespace

TEST_F(InputFilesTest, EachRoadIsCheckedForWhatItReads) {
  // The programmer that the default package holds; rows with no programmer fault pass it.
  const std::string prog = Fw("prog_firehose_nand.mbn");
  // Program folders whose ProtocolServer.exe path is one character longer than the
  // loader path may be, and exactly as long.
  const std::size_t room = 279 - std::string("ProtocolServer.exe").size();
  // Worked example: if the root plus "deep/" is 30 characters, two 101-character segments (100 'd'
  // plus '/') bring it to 232. The last segment is then 261 − 232 − 1 = 28 'd' and '/', landing
  // exactly on room, which is 279 − 18 = 261.
  std::string deepest = m_root + "deep/";
  while (room - deepest.size() > 101) deepest += std::string(100, 'd') + "/";
  deepest += std::string(room - deepest.size() - 1, 'd') + "/";
  // The rows below test the exact limit, so the test stops here if the arithmetic misses it.
  ASSERT_EQ(deepest.size(), room);
  // Replacing the last '/' with "e/" makes the folder one character longer (262), so its loader
  // path is 280 characters and crosses the 279 limit.
  const std::string deep = deepest.substr(0, deepest.size() - 1) + "e/";
  // The same refusal text is expected from three roads, so it is built once.
  const std::string noNvRow = "No row of " + Fw("rawprogram_nand_p4k.xml") +
                              " is an NV partition named by NVRESERVE1 to NVRESERVE10 in ATSettings.ini (NVRESERVE1=efs2, "
                              "NVRESERVE2=fsg): erase all would lose the module's NV";
  // A table row: the change that breaks the package, the inputs, and the first fault
  // FirstInputFault should report.
  struct Row {
    const char* name;
    std::function<void()> change;  // made to the package before the check
    // Built when the array is initialised, before any change runs; this works because the inputs
    // hold only paths and settings, never file contents.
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
      // Both lists are handed on by every run, with or without an NV backup, and must load.
      {"a partition list cut short",
       [&] { Write("fw/rawprogram_nand_p4k.xml", "<data>\n<program label=\"efs2\"/>\n<data>\n"); },
       [&] {
         // With both NV flags off nothing reads the list for an NV backup, so the expected load
         // fault can only come from the load every run makes.
         RunInputs in = Inputs(InputRoad::QualcommQdloader, prog);
         in.backupNv = in.nvPartitions = false;
         return in;
       }(),
       "Can't load xml file: " + Fw("rawprogram_nand_p4k.xml") + ": Error reading end tag. (line 4)"},
      {"an empty patch list", [&] { Write("fw/patch_p4k.xml", ""); }, Inputs(InputRoad::QualcommDiag, prog),
       "Can't load xml file: " + Fw("patch_p4k.xml") + ": Error document empty."},
      {"a patch list with no element", [&] { Write("fw/patch_p4k.xml", "<?xml version=\"1.0\" ?>\n<!-- none -->\n"); },
       Inputs(InputRoad::QualcommAt, prog, true), "Can't find xml file root-element ! in " + Fw("patch_p4k.xml")},
      {"a partition list without rows", [&] { Write("fw/rawprogram_nand_p4k.xml", "<data/>"); },
       Inputs(InputRoad::QualcommAt, prog), ""},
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
       [&] { fs::remove(Fw("FHLoaderErase.xml")); Write("work/FHLoaderErase.xml", kEraseList); },
       Inputs(InputRoad::QualcommAt, prog, true), ""},
      {"erase all with an erase list that does not load",
       [&] { Write("fw/FHLoaderErase.xml", "<data>\n  <erase>\n</data>\n"); }, Inputs(InputRoad::QualcommAt, prog, true),
       "Can't load xml file: " + Fw("FHLoaderErase.xml") + ": Error reading end tag. (line 3)"},
      {"erase all with the working folder's erase list that does not load",
       [&] { fs::remove(Fw("FHLoaderErase.xml")); Write("work/FHLoaderErase.xml", ""); },
       Inputs(InputRoad::QualcommQdloader, prog, true), "Can't load xml file: FHLoaderErase.xml: Error document empty."},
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
         // The value is only 4096, but it is written with 20 digits, and the row is refused. The
         // check goes by the number of digits and quotes the text as written.
         Write("fw/rawprogram_nand_p4k.xml",
               "<data><program label=\"efs2\" num_partition_sectors=\"1\" SECTOR_SIZE_IN_BYTES=\"00000000000000004096\"/></data>");
       },
       Inputs(InputRoad::QualcommDiag, prog, true),
       "NV partition row efs2 of " + Fw("rawprogram_nand_p4k.xml") +
           " gives num_partition_sectors 1 and SECTOR_SIZE_IN_BYTES 00000000000000004096, a size past 64 bits: its NV "
           "dump could not be checked, so erase all would risk the module's NV"},
      // Every NV backup would fail on such a row after the switch.
      {"an NV row past 64 bits without erase all", [&] { Write("fw/rawprogram_nand_p4k.xml", OversizedRow()); },
       Inputs(InputRoad::QualcommAt, prog),
       "NV partition row fsg of " + Fw("rawprogram_nand_p4k.xml") +
           " gives num_partition_sectors 4294967296 and SECTOR_SIZE_IN_BYTES 4294967296, a size past 64 bits: its NV "
           "dump could not be checked, so the NV backup would fail after the switch to download mode"},
      {"an NV row past 64 bits on the QDLoader road", [&] { Write("fw/rawprogram_nand_p4k.xml", OversizedRow()); },
       Inputs(InputRoad::QualcommQdloader, prog),
       "NV partition row fsg of " + Fw("rawprogram_nand_p4k.xml") +
           " gives num_partition_sectors 4294967296 and SECTOR_SIZE_IN_BYTES 4294967296, a size past 64 bits: its NV "
           "dump could not be checked, so the NV backup would fail"},
      {"an NV row past 64 bits without NV backup", [&] { Write("fw/rawprogram_nand_p4k.xml", OversizedRow()); },
       [&] { RunInputs in = Inputs(InputRoad::QualcommAt, prog); in.backupNv = false; return in; }(), ""},
      {"a row past 64 bits that is no NV partition", [&] {
         // 99999999999 squared is about 10^22, past 64 bits, yet the run is accepted because modem
         // is not a configured NV label; the efs2 row still gives erase all an NV partition.
         Write("fw/rawprogram_nand_p4k.xml",
               "<data><program label=\"modem\" num_partition_sectors=\"99999999999\" SECTOR_SIZE_IN_BYTES=\"99999999999\"/>"
               "<program label=\"efs2\" num_partition_sectors=\"1\" SECTOR_SIZE_IN_BYTES=\"4096\"/></data>");
       },
       Inputs(InputRoad::QualcommAt, prog, true), ""},
      {"erase all with NV rows lacking a number or giving 0", [&] {
         // efs2 gives no sector count and fsg gives zero, so neither yields a size to check, and
         // both still count as NV rows for erase all.
         Write("fw/rawprogram_nand_p4k.xml",
               "<data><program label=\"efs2\" SECTOR_SIZE_IN_BYTES=\"4096\"/>"
               "<program label=\"fsg\" num_partition_sectors=\"0\" SECTOR_SIZE_IN_BYTES=\"4096\"/></data>");
       },
       Inputs(InputRoad::QualcommAt, prog, true), ""},
      {"erase all on the Diagnostics road keeps the NV items", [] {},
       [&] { RunInputs in = Inputs(InputRoad::QualcommDiag, prog, true); in.nvPartitions = false; return in; }(), ""},
      {"erase all on the Diagnostics road without NV items (NVMETHOD 1)", [] {},
       [&] {
         // Neither NV partitions nor NV items (NVMETHOD 1) are kept here, so the Diagnostics road
         // is refused with the same text as the other roads.
         RunInputs in = Inputs(InputRoad::QualcommDiag, prog, true);
         in.nvPartitions = false;
         in.nvMethod = 1;
         return in;
       }(),
       "No NV partition is configured (NVRESERVE1 to NVRESERVE10 in ATSettings.ini are empty): erase all would lose "
       "the module's NV"},
      // The backup takes the rows the settings name: erase all after a backup of none is refused
      // where only the partitions keep the NV.
      {"erase all with neither NV row on the AT road", [&] { Write("fw/rawprogram_nand_p4k.xml", ListOf({"modem"})); },
       Inputs(InputRoad::QualcommAt, prog, true), noNvRow},
      {"erase all with neither NV row on the QDLoader road",
       [&] { Write("fw/rawprogram_nand_p4k.xml", ListOf({"modem"})); }, Inputs(InputRoad::QualcommQdloader, prog, true),
       noNvRow},
      {"erase all with neither NV row on the Diagnostics road (NVMETHOD 1)",
       [&] { Write("fw/rawprogram_nand_p4k.xml", ListOf({"modem"})); },
       [&] { RunInputs in = Inputs(InputRoad::QualcommDiag, prog, true); in.nvMethod = 1; return in; }(), noNvRow},
      {"erase all with neither NV row on the Diagnostics road keeping the NV items",
       [&] { Write("fw/rawprogram_nand_p4k.xml", ListOf({"modem"})); }, Inputs(InputRoad::QualcommDiag, prog, true), ""},
      {"erase all with the efs2 row alone", [&] { Write("fw/rawprogram_nand_p4k.xml", ListOf({"modem", "efs2"})); },
       Inputs(InputRoad::QualcommQdloader, prog, true), ""},
      {"neither NV row without erase all", [&] { Write("fw/rawprogram_nand_p4k.xml", ListOf({"modem"})); },
       Inputs(InputRoad::QualcommAt, prog), ""},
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
      // A stray name holding both parts is not taken for the patch list.
      {"a stray folder before the patch list", [&] { fs::create_directories(Fw("dispatch_notes.xml")); },
       Inputs(InputRoad::QualcommAt, prog), ""},
      {"only a stray file as patch list", [&] { fs::remove(Fw("patch_p4k.xml")); fs::create_directories(Fw("dispatch_notes.xml")); },
       Inputs(InputRoad::QualcommAt, prog), "FW package's patch list " + Fw("dispatch_notes.xml") + " is a folder, not a file"},
      // What the sequence starts and writes on the host.
      {"a missing BinLoader.exe", [&] { fs::remove(Bin("BinLoader.exe")); }, Inputs(InputRoad::QualcommAt, prog),
       "Loader " + Bin("BinLoader.exe") + " does not exist"},
      {"a ProtocolServer.exe that is not executable",
       [&] { fs::permissions(Bin("ProtocolServer.exe"), fs::perms::owner_read | fs::perms::owner_write); },
       Inputs(InputRoad::QualcommQdloader, prog),
       "Loader " + Bin("ProtocolServer.exe") + " is not executable (permission denied)"},
      // A wrapper script is judged by the interpreter its #! line names.
      {"a BinLoader.exe wrapper with Windows line ends", [&] { Write("bin/BinLoader.exe", "#!/bin/sh\r\nexit 0\r\n"); },
       Inputs(InputRoad::QualcommAt, prog),
       "Loader " + Bin("BinLoader.exe") + " cannot start: its #! line names the interpreter /bin/sh\\r, which does not "
       "exist: the line ends in \\r (Windows line ends); save the script with Unix line ends"},
      {"a folder as BinLoader.exe", [&] { fs::remove(Bin("BinLoader.exe")); fs::create_directories(Bin("BinLoader.exe")); },
       Inputs(InputRoad::QualcommDiag, prog), "Loader " + Bin("BinLoader.exe") + " is a folder, not a program"},
      {"loaders in a folder too deep for the loader path", [&] { InstallLoaders(deep); },
       Inputs(InputRoad::QualcommAt, prog),
       "Loader path " + deep + "ProtocolServer.exe is longer than 279 characters, so the loader would not be found: "
       "install the tool in a folder with a shorter path"},
      {"loaders as deep as the loader path allows", [&] { InstallLoaders(deepest); }, Inputs(InputRoad::QualcommAt, prog), ""},
      {"a ZVAK that is a file", [&] { Write("work/ZVAK", "x"); }, Inputs(InputRoad::QualcommAt, prog),
       m_root + "work/ZVAK is a file, not a folder: the NV backup writes its dumps into the folder ZVAK/ of the "
       "working folder"},
      {"a ZVAK file without NV partitions to back up", [&] { Write("work/ZVAK", "x"); },
       [&] { RunInputs in = Inputs(InputRoad::QualcommAt, prog); in.nvPartitions = false; return in; }(), ""},
      {"a ZVAK file without NV backup", [&] { Write("work/ZVAK", "x"); },
       [&] { RunInputs in = Inputs(InputRoad::QualcommDiag, prog); in.backupNv = false; return in; }(), ""},
      {"the loaders are not the MediaTek road's", [&] { fs::remove(Bin("BinLoader.exe")); },
       Inputs(InputRoad::MediaTek, Fw("flash.xml")), ""},
      // FOTA sends what a transfer can announce.
      {"an empty diff package", [&] { Write("fw/A01_A02-diff.zip", ""); }, Inputs(InputRoad::Fota, Fw("A01_A02-diff.zip")),
       "Diff package " + Fw("A01_A02-diff.zip") + " is empty (0 bytes): there is nothing to send"},
      {"a diff package of 2^31-1 bytes", [&] { fs::resize_file(Fw("A01_A02-diff.zip"), 2147483647); },
       Inputs(InputRoad::Fota, Fw("A01_A02-diff.zip")), ""},
      {"a diff package of 2^31 bytes", [&] { fs::resize_file(Fw("A01_A02-diff.zip"), 2147483648); },
       Inputs(InputRoad::Fota, Fw("A01_A02-diff.zip")),
       "Diff package " + Fw("A01_A02-diff.zip") + " holds 2147483648 bytes, more than the 2147483647 a FOTA transfer can send"},
      // A port of no kind reads nothing (the run itself says so).
      {"no road", [] {}, Inputs(InputRoad::QualcommNoRoad, Fw("none.mbn"), true), ""},
  };
  // Each row rebuilds the package first, so changes made for earlier rows cannot leak into it.
  // SCOPED_TRACE adds the row's name to any failure, and EXPECT_EQ lets the remaining rows run
  // after a mismatch.
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakePackage();
    row.change();
    // FirstInputFault returns one message, or "" when the run may start, so each row breaks
    // exactly one thing.
    EXPECT_EQ(qm::FirstInputFault(row.inputs), row.fault);
  }
}

// Where a backup keeps some NV, each setting that names no row of the list is a warning
// of erase all, said before the switch; the run goes on.
TEST_F(InputFilesTest, EraseAllWarnsOfEachSettingThatNamesNoRow) {
  // These rows use warnings, which let the run go on, while FirstInputFault refuses the run; a
  // case that is refused gets no warning.
  const std::string prog = Fw("prog_firehose_nand.mbn");
  const std::string list = Fw("rawprogram_nand_p4k.xml");
  // The expected warning for one setting, given as "NVRESERVEn=label".
  auto warning = [&](const std::string& setting) {
    return setting + " names no row of " + list + ": that partition is not backed up, and erase all keeps no copy of it";
  };
  // nvMethod defaults to 3, the setting under which the Diagnostics road keeps the NV items.
  auto road = [&](InputRoad road, bool eraseAll, int nvMethod = 3) {
    RunInputs in = Inputs(road, prog, eraseAll);
    in.nvMethod = nvMethod;
    return in;
  };
  // Replaces the NV settings; an entry's position becomes its NVRESERVE number, so a third "fsg"
  // is warned of as NVRESERVE3=fsg.
  auto atRoadWith = [&](std::vector<std::wstring> settings) {
    RunInputs in = road(InputRoad::QualcommAt, true);
    in.nvReserve = std::move(settings);
    return in;
  };
  struct Row {
    const char* name;
    std::string list;  // "" keeps the package's list
    RunInputs inputs;
    // Expected in the order of the settings; an empty vector means no warning.
    std::vector<std::string> warnings;
  } rows[] = {
      {"both rows", ListOf({"efs2", "fsg"}), road(InputRoad::QualcommAt, true), {}},
      {"no fsg row on the AT road", ListOf({"efs2"}), road(InputRoad::QualcommAt, true), {warning("NVRESERVE2=fsg")}},
      {"no fsg row on the QDLoader road", ListOf({"efs2"}), road(InputRoad::QualcommQdloader, true),
       {warning("NVRESERVE2=fsg")}},
      {"no efs2 row on the Diagnostics road (NVMETHOD 1)", ListOf({"fsg"}), road(InputRoad::QualcommDiag, true, 1),
       {warning("NVRESERVE1=efs2")}},
      {"neither row on the road keeping the NV items", ListOf({"modem"}), road(InputRoad::QualcommDiag, true),
       {warning("NVRESERVE1=efs2"), warning("NVRESERVE2=fsg")}},
      // Refused there (FirstInputFault), not warned of.
      {"neither row on the AT road", ListOf({"modem"}), road(InputRoad::QualcommAt, true), {}},
      {"no fsg row without erase all", ListOf({"efs2"}), road(InputRoad::QualcommAt, false), {}},
      {"a list that cannot be loaded", "<data><program", road(InputRoad::QualcommAt, true), {}},
      {"no fsg row on the MediaTek road", ListOf({"efs2"}), road(InputRoad::MediaTek, true), {}},
      // A setting whose partition another setting backs up names a row.
      {"a repeated setting", ListOf({"efs2", "fsg", "efs2_x"}), atRoadWith({L"efs2", L"fsg", L"efs2"}), {}},
      {"a text that another setting's row holds", ListOf({"efs2"}), atRoadWith({L"efs2", L"fs"}), {}},
      {"a repeated setting without a row", ListOf({"efs2"}), atRoadWith({L"efs2", L"fsg", L"fsg"}),
       {warning("NVRESERVE2=fsg"), warning("NVRESERVE3=fsg")}},
  };
  // Only a list given by the row replaces the package's efs2+fsg list; "" keeps the default list.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakePackage();
    if (!row.list.empty()) Write("fw/rawprogram_nand_p4k.xml", row.list);
    // Neither "fs" nor a repeated "efs2" produces a warning here, because another setting's row
    // already covers them. A repeated "fsg" with no row is warned of once for each entry.
    EXPECT_EQ(qm::InputWarnings(row.inputs), row.warnings);
  }
}

TEST_F(InputFilesTest, AnUnreadableFileIsNamed) {
  // The root user is not held back by permission bits, so the unreadable file would read fine and
  // the expected fault could not appear.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  // No permission bits at all: the file exists but cannot be opened, and the check reports that
  // rather than "does not exist".
  fs::permissions(Fw("patch_p4k.xml"), fs::perms::none);
  EXPECT_EQ(qm::FirstInputFault(Inputs(InputRoad::QualcommAt, Fw("prog_firehose_nand.mbn"))),
            "FW package's patch list " + Fw("patch_p4k.xml") + " cannot be read (permission denied)");
}

TEST_F(InputFilesTest, AWorkingFolderOrZvakThatCannotBeWrittenIsNamed) {
  // Skipped as root for the same reason: write permission is not enforced for root.
  if (geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
  const RunInputs inputs = Inputs(InputRoad::QualcommAt, Fw("prog_firehose_nand.mbn"));
  fs::create_directories(m_root + "work/ZVAK");
  // Read and execute without write: ZVAK can be listed but no dump can be created in it.
  fs::permissions(m_root + "work/ZVAK", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(qm::FirstInputFault(inputs), "The NV backup folder " + m_root + "work/ZVAK cannot be written");
  // With work itself read-only, the working folder fault is reported in place of the ZVAK fault,
  // so that check comes first.
  fs::permissions(m_root + "work", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(qm::FirstInputFault(inputs), "The working folder " + m_root +
                                             "work/ cannot be written: run the tool from a folder where its log, "
                                             "lists and backups may stay");
  // Write permission is given back so the temporary tree can be changed and removed afterwards.
  fs::permissions(m_root + "work", fs::perms::owner_all);
  fs::permissions(m_root + "work/ZVAK", fs::perms::owner_all);
}

// The log does not count: a folder is refused only for a run that writes its lists or
// backups there.
TEST_F(InputFilesTest, AWorkingFolderThatCannotBeWrittenIsRefusedOnlyWhereTheRunWritesThere) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
  const std::string prog = Fw("prog_firehose_nand.mbn");
  const std::string refused = "The working folder " + m_root +
                              "work/ cannot be written: run the tool from a folder where its log, lists and backups "
                              "may stay";
  // Starts from the default inputs, lets change adjust a copy, and returns the first fault.
  auto without = [&](InputRoad road, auto change) {
    RunInputs in = Inputs(road, prog);
    change(in);
    return qm::FirstInputFault(in);
  };
  // The manual commands are checked against the Diagnostics road's default inputs.
  auto manual = [&](qm::ManualNvCommand command) {
    return qm::FirstManualNvFault(command, Inputs(InputRoad::QualcommDiag, prog));
  };
  // All rows are evaluated while the array is being initialised, so every fault below is computed
  // with work read-only.
  fs::permissions(m_root + "work", fs::perms::owner_read | fs::perms::owner_exec);
  struct Row {
    const char* name;
    std::string fault;
    bool written;
  } rows[] = {
      {"the NV partition backup", without(InputRoad::QualcommAt, [](RunInputs&) {}), true},
      {"no NV backup chosen", without(InputRoad::QualcommAt, [](RunInputs& in) { in.backupNv = false; }), false},
      {"no NV partition set", without(InputRoad::QualcommQdloader, [](RunInputs& in) { in.nvPartitions = false; }),
       false},
      {"the Diagnostics road's NV items",
       without(InputRoad::QualcommDiag, [](RunInputs& in) { in.backupNv = false; }), true},
      {"the Diagnostics road with NVMETHOD 1",
       without(InputRoad::QualcommDiag, [](RunInputs& in) { in.backupNv = false; in.nvMethod = 1; }), false},
      {"the Diagnostics road with no NV item listed", [&] {
         // This writes into fw, not work, so it succeeds while work is read-only; an empty NV item
         // list means the Diagnostics road writes no backup.
         Write("fw/NVbackup_modem.txt", "\n");
         return without(InputRoad::QualcommDiag, [](RunInputs& in) { in.backupNv = false; });
       }(), false},
      {"the manual backup", manual(qm::ManualNvCommand::Backup), true},
      {"the manual restore", manual(qm::ManualNvCommand::Restore), true},
      {"the Sahara reset", manual(qm::ManualNvCommand::SaharaReset), false},
  };
  // Write permission is restored before any EXPECT runs, so a failed expectation cannot leave work
  // read-only.
  fs::permissions(m_root + "work", fs::perms::owner_all);
  // A run that writes lists or backups into work must get the refusal; any other run must get "".
  for (const Row& row : rows) EXPECT_EQ(row.fault, row.written ? refused : "") << row.name;
}

// Each command of the manual NV panel, before any port is opened, checks what its own
// run uses, with the whole-package checks' texts.
TEST_F(InputFilesTest, ManualNvCommandsAreCheckedForWhatTheirRunUses) {
  using Command = qm::ManualNvCommand;
  const std::string prog = Fw("prog_firehose_nand.mbn");
  const std::string noProgrammer = "Firehose programmer " + Fw("none.mbn") + " does not exist";
  const std::string mangled =
      "File path /fw/caf\\uFFFD/prog.mbn holds bytes that are not UTF-8: rename the file or its folder";
  const std::string noList = "FW package has no rawprogram_nand_*.xml beside " + prog;
  const std::string listNotLoaded =
      "Can't load xml file: " + Fw("rawprogram_nand_p4k.xml") + ": Failed to read Element name (line 1)";
  const std::string notExecutable = "Loader " + Bin("ProtocolServer.exe") + " is not executable (permission denied)";
  const std::string noBinLoader = "Loader " + Bin("BinLoader.exe") + " does not exist";
  const std::string zvakFile = m_root + "work/ZVAK is a file, not a folder: the NV backup writes its dumps into the "
                                        "folder ZVAK/ of the working folder";
  const std::string listAsProgrammer = "Firehose programmer " + Fw("rawprogram_nand_p4k.xml") + " is not a *.mbn or *.elf file";
  // An empty file field is named as such, before any path check.
  const std::string emptyField = "The firmware field is empty: choose the Firehose programmer (*.mbn or *.elf)";
  // A partition list of one-sector rows with these labels.
  auto listOf = [&](std::initializer_list<const char*> labels) {
    std::string rows;
    for (const char* label : labels) {
      rows += std::string("<program label=\"") + label + "\" num_partition_sectors=\"1\" SECTOR_SIZE_IN_BYTES=\"4096\"/>";
    }
    Write("fw/rawprogram_nand_p4k.xml", "<data>" + rows + "</data>");
  };
  // road defaults to the Diagnostics road; only the last row sets it.
  struct Row {
    const char* name;
    std::function<void()> change;
    std::string file;
    // "" means the command may run; the Sahara reset needs no partition list and does not take
    // ZVAK, so its column is mostly "".
    std::string backup, restore, sahara;  // each command's fault
    InputRoad road = InputRoad::QualcommDiag;
  } rows[] = {
      {"a whole package", [] {}, prog, "", "", ""},
      {"a missing programmer", [] {}, Fw("none.mbn"), noProgrammer, noProgrammer, noProgrammer},
      {"a path a conversion mangled", [] {}, "/fw/caf\xEF\xBF\xBD/prog.mbn", mangled, mangled, mangled},
      // The update's name test alone: the Sahara reset needs no list.
      {"the partition list as programmer", [] {}, Fw("rawprogram_nand_p4k.xml"), listAsProgrammer, listAsProgrammer,
       listAsProgrammer},
      {"a programmer named *.ELF", [&] { Write("fw/prog_firehose_nand.ELF", "x"); }, Fw("prog_firehose_nand.ELF"), "",
       "", ""},
      {"an empty firmware field", [] {}, "", emptyField, emptyField, emptyField},
      {"NV settings that find no row", [&] { listOf({"sbl", "modem"}); }, prog,
       "No row of " + Fw("rawprogram_nand_p4k.xml") +
           " is an NV partition named by NVRESERVE1 to NVRESERVE10 in ATSettings.ini (NVRESERVE1=efs2, "
           "NVRESERVE2=fsg): the NV backup has nothing to back up",
       "", ""},
      // One settings file may serve module families with other NV partitions.
      {"NV settings of which one finds a row", [&] { listOf({"sbl", "fsg"}); }, prog, "", "", ""},
      {"no partition list", [&] { fs::remove(Fw("rawprogram_nand_p4k.xml")); }, prog, noList, noList, ""},
      {"a partition list that does not load", [&] { Write("fw/rawprogram_nand_p4k.xml", "<data><program"); }, prog,
       listNotLoaded, listNotLoaded, ""},
      // Neither the patch list nor the erase list is theirs; a missing erase list is noted in the log.
      {"no patch or erase list", [&] { fs::remove(Fw("patch_p4k.xml")); fs::remove(Fw("FHLoaderErase.xml")); }, prog,
       "", "", ""},
      {"no BinLoader.exe", [&] { fs::remove(Bin("BinLoader.exe")); }, prog, noBinLoader, noBinLoader, noBinLoader},
      {"a ProtocolServer.exe that is not executable",
       [&] { fs::permissions(Bin("ProtocolServer.exe"), fs::perms::owner_read | fs::perms::owner_write); }, prog,
       notExecutable, notExecutable, notExecutable},
      {"a ZVAK file", [&] { Write("work/ZVAK", "x"); }, prog, zvakFile, "", ""},
      {"an NV row past 64 bits", [&] { Write("fw/rawprogram_nand_p4k.xml", OversizedRow()); }, prog,
       "NV partition row fsg of " + Fw("rawprogram_nand_p4k.xml") +
           " gives num_partition_sectors 4294967296 and SECTOR_SIZE_IN_BYTES 4294967296, a size past 64 bits: its NV "
           "dump could not be checked, so the NV backup would fail after the switch to download mode",
       "", ""},
      // In download mode already, nothing is switched.
      {"an NV row past 64 bits on the QDLoader port", [&] { Write("fw/rawprogram_nand_p4k.xml", OversizedRow()); },
       prog,
       "NV partition row fsg of " + Fw("rawprogram_nand_p4k.xml") +
           " gives num_partition_sectors 4294967296 and SECTOR_SIZE_IN_BYTES 4294967296, a size past 64 bits: its NV "
           "dump could not be checked, so the NV backup would fail",
       "", "", InputRoad::QualcommQdloader},
  };
  // Each row is checked against all three commands with the same inputs, after the package has
  // been rebuilt.
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakePackage();
    row.change();
    // Built after change, unlike the first table, though only the road and file differ between
    // rows.
    const RunInputs in = Inputs(row.road, row.file);
    EXPECT_EQ(qm::FirstManualNvFault(Command::Backup, in), row.backup);
    EXPECT_EQ(qm::FirstManualNvFault(Command::Restore, in), row.restore);
    EXPECT_EQ(qm::FirstManualNvFault(Command::SaharaReset, in), row.sahara);
  }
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
  // The path's own bytes follow a failure, to show which row failed.
  for (const Row& row : rows) EXPECT_EQ(qm::PathTextFault(row.path), row.fault) << row.path;
}

// The console sees the argument's own bytes: U+FFFD written as UTF-8 is a character of the
// name there, and only bytes that are not UTF-8 are refused.
TEST(PathTextFault, OfTheArgumentsOwnBytesRefusesOnlyWhatIsNotUtf8) {
  const std::string replacement = "/fw/caf\xEF\xBF\xBD/prog.mbn";
  // Given as the argument's own bytes, EF BF BD is a valid UTF-8 character of the name and passes.
  EXPECT_EQ(qm::PathTextFault(replacement, /*pathIsArgumentBytes=*/true), "");
  // The valid U+FFFD is quoted as is; only E9, which is not UTF-8 here, is escaped.
  EXPECT_EQ(qm::PathTextFault("/fw/\xEF\xBF\xBD\xE9/prog.mbn", true),
            "File path /fw/\xEF\xBF\xBD\\xE9/prog.mbn holds bytes that are not UTF-8: rename the file or its folder");
  RunInputs inputs = Inputs(InputRoad::Fota, replacement);
  // Without the flag the path text check runs before the file check and refuses the path.
  EXPECT_EQ(qm::FirstInputFault(inputs),
            "File path /fw/caf\\uFFFD/prog.mbn holds bytes that are not UTF-8: rename the file or its folder");
  inputs.pathIsArgumentBytes = true;
  // With the flag the path passes its text check, and the next check finds that no such diff
  // package exists.
  EXPECT_EQ(qm::FirstInputFault(inputs), "Diff package " + replacement + " does not exist");
}

TEST(ProbePath, TellsWhatThePathLeadsTo) {
  // A fixture-free test: it only needs one file and the folder that holds it.
  const std::string dir = qmtest::MakeTempDir("qm_probe");
  std::ofstream(dir + "file") << "x";
  EXPECT_EQ(qm::ProbePath(dir + "file"), qm::PathState::Readable);
  EXPECT_EQ(qm::ProbePath(dir + "none"), qm::PathState::Missing);
  // A path through a regular file reports Missing rather than an error.
  EXPECT_EQ(qm::ProbePath(dir + "file/below"), qm::PathState::Missing);
  EXPECT_EQ(qm::ProbePath(dir), qm::PathState::Folder);
  // A device exists and can be opened but is not a regular file.
  EXPECT_EQ(qm::ProbePath("/dev/null"), qm::PathState::NotRegular);
  // An empty path is reported as Missing.
  EXPECT_EQ(qm::ProbePath(""), qm::PathState::Missing);
}
