// The Firehose NV backup and restore sequences and the Sahara reset against scripted
// loaders: command lines, status lines, failure texts and codes.
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "engine/NvFirehose.h"
#include "engine/UpdateEngine.h"
#include "engine/tests/manualnv_support.h"
#include "tests/support/Files.h"

namespace manualnv_test {
namespace {

// Backup, Restore and Sahara pass port 12, and the expected commands name ttyUSB11, the number one
// below it.
const std::string kPort = "/dev/ttyUSB11";  // COM12
// The status lines posted for each pause between steps, counting down from 2.
const std::vector<std::string> kWait = {"Wait for 2 seconds...", "Wait for 1 seconds..."};

// Joins the groups of expected status lines, in order, into one list.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class NvSequenceTest : public ManualNvTest {
protected:
  // Each test gets a fresh engine. The reserve list holds only "efs2" at index 0 and "fsg" at
  // index 3, the module is "QM100", and the read and write file names are empty, so the default
  // XML names are used.
  void SetUp() override {
    ManualNvTest::SetUp();
    engine = std::make_unique<CUpdateEngine>();
    for (auto& entry : engine->m_csNvReserve) entry.clear();
    engine->m_csNvReserve[0] = L"efs2";
    engine->m_csNvReserve[3] = L"fsg";
    engine->m_csModule = L"QM100";
    engine->m_csNvReadFile.clear();
    engine->m_csNvWriteFile.clear();
  }
  // All three sequences are run on port 12 with the programmer file of the fixture.
  int Backup() { return engine->NvBackupFirehose(Report(), AnsiToWide(Programmer()), 12); }
  int Restore(const std::string& dump) {
    return engine->NvRestoreFirehose(Report(), AnsiToWide(Programmer()), AnsiToWide(dump), 12);
  }
  int Sahara() { return engine->SaharaReset(Report(), 12, AnsiToWide(Programmer())); }
  // The manual runs' reporter: the main window's.
  WindowReporter Report() const { return WindowReporter(window.Handle(), LogTarget::WholePackage); }

  // The short handshake form, which the expected calls show for module "QM100" or an empty module.
  std::string ShortHandshake() const { return "ProtocolServer.exe -p " + kPort + " -s 13:" + Programmer(); }
  // The long handshake form, with "-v 1" before the port and "-c 1 -x" after the programmer.
  std::string LongHandshake() const { return "ProtocolServer.exe -v 1 -p " + kPort + " -s 13:" + Programmer() + " -c 1 -x"; }
  std::string SendXml(const std::string& xml) const {
    return "BinLoader.exe --port=" + kPort + " --sendxml=" + xml + " --search_path=" + Folder() +
           " --noprompt --showpercentagecomplete --zlpawarehost=1 --memoryname=nand";
  }
  // Backup and restore end with this reset, which carries the same loader options as SendXml but
  // no search path.
  std::string Reset() const { return "BinLoader.exe --port=" + kPort + " --reset --noprompt --zlpawarehost=1 --memoryname=nand"; }

  std::unique_ptr<CUpdateEngine> engine;
};

TEST_F(NvSequenceTest, PathsComeFromTheProgrammersFolder) {
  // The search folder is the programmer's folder with a trailing "/", and the rawprogram list is
  // found in it.
  NvFirehosePaths paths = MakeNvFirehosePaths(ConsoleReporter(LogTarget::None), AnsiToWide(Programmer()), 12);
  EXPECT_EQ(WideToAnsi(paths.portPath), kPort);
  EXPECT_EQ(WideToAnsi(paths.firmwareFolder), Folder());
  EXPECT_EQ(WideToAnsi(paths.searchFolder), Folder() + "/");
  EXPECT_EQ(WideToAnsi(paths.rawprogramPath), Folder() + "/rawprogram_nand_p4k_b256k.xml");
  EXPECT_EQ(WideToAnsi(paths.binLoader), (m_dir / "bin/BinLoader.exe").string());

  // A programmer given without a folder leaves the folder and list names empty.
  NvFirehosePaths bare = MakeNvFirehosePaths(ConsoleReporter(LogTarget::None), L"prog.mbn", 1);
  EXPECT_EQ(bare.firmwareFolder, L"");
  EXPECT_EQ(bare.searchFolder, L"");
  EXPECT_EQ(bare.rawprogramName, L"");
}

TEST_F(NvSequenceTest, TheManualRunsTakeTheSamePartitionListAsTheDownload) {
  // A stray name that holds both parts comes first by name: the list itself is taken.
  std::ofstream(m_dir / "fw/old_rawprogram_nand_notes.xml") << "<data/>";
  NvFirehosePaths paths = MakeNvFirehosePaths(Report(), AnsiToWide(Programmer()), 12);
  EXPECT_EQ(WideToAnsi(paths.rawprogramName), "rawprogram_nand_p4k_b256k.xml");
  std::wstring downloadList;
  // The download's own search for the list must give the same name, so both runs work on the same
  // partitions.
  FindListForRun(Report(), paths.searchFolder, &downloadList, L"rawprogram_nand_");
  EXPECT_EQ(downloadList, paths.rawprogramName);
  EXPECT_FALSE(Has(Log(), "looser rule")) << Log();

  // Without it, the old rule finds the stray one, and the log says so.
  fs::remove(m_dir / "fw/rawprogram_nand_p4k_b256k.xml");
  EXPECT_EQ(Backup(), DL_ERR_PROGRAMMER);  // the stray list has no rows
  EXPECT_TRUE(Has(Log(), "[info] old_rawprogram_nand_notes.xml is taken as the rawprogram_nand_*.xml list of " +
                             Folder() + "/ by the looser rule")) << Log();
}

TEST_F(NvSequenceTest, BackupReadsTheNvPartitionsAndResets) {
  EXPECT_EQ(Backup(), DL_OK);
  // The backup makes three calls in order: the short handshake, the read XML sent to the loader,
  // and the reset.
  EXPECT_EQ(Calls(), (std::vector<std::string>{ShortHandshake(), SendXml("Zorvane_NVBak_Read.xml"), Reset()}));
  EXPECT_EQ(Status(10), Join({{"[NV BACKUP]: Starting the Sahara service...", "[NV BACKUP]: SAHARA handshake success..."},
                              kWait,
                              {"[NV BACKUP]: Start backing up files...", "[NV BACKUP]: Finish backing up files..."},
                              kWait,
                              {"[NV BACKUP]: Backup finish, Prepare to Reset Module...",
                               "[NV BACKUP]: Please wait until the module restart finish!!!"}}));
  const std::string readXml = ReadText("Zorvane_NVBak_Read.xml");
  // The read XML names the two reserved labels, efs2 and fsg.
  EXPECT_TRUE(Has(readXml, "label=\"efs2\"")) << readXml;
  EXPECT_TRUE(Has(readXml, "label=\"fsg\"")) << readXml;
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(Has(Log(), "not exist"));
  // Manual NV runs leave the download progress untouched.
  EXPECT_EQ(engine->m_nProgress, 0);
}

// The dumps of a backup before are kept under names of their own, before the loader reads.
TEST_F(NvSequenceTest, BackupKeepsTheDumpsOfAnEarlierBackup) {
  // With serial number "8640" the dump names take the form "8640_<label>_nvbak.zvak".
  engine->m_csSN = "8640";
  fs::create_directories(m_dir / "work/ZVAK");
  // 12 characters of text plus 4084 filler bytes make 4096, the size of the row, so the earlier
  // dump is kept rather than set aside.
  const std::string earlier = "earlier efs2" + std::string(4096 - 12, 'e');  // its row's one sector of 4096 bytes
  ASSERT_TRUE(qmtest::WriteFile((m_dir / "work/ZVAK/8640_efs2_nvbak.zvak").string(), earlier));

  EXPECT_EQ(Backup(), DL_OK);

  // Exactly one stamped efs2 copy must exist.
  const std::vector<std::string> kept = qmtest::ListFiles((m_dir / "work/ZVAK").string(), "8640-Time*_efs2_nvbak.zvak");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadText(m_dir / "work/ZVAK" / kept[0]), earlier);
  // The new dump takes the name, written by the loader after the earlier one moved away.
  EXPECT_NE(ReadText(m_dir / "work/ZVAK/8640_efs2_nvbak.zvak"), earlier);
  EXPECT_TRUE(Has(Log(), "[info] Earlier backup ZVAK/8640_efs2_nvbak.zvak kept as ZVAK/" + kept[0])) << Log();
  // No earlier fsg dump existed, so nothing is kept for fsg.
  EXPECT_FALSE(Has(Log(), "fsg_nvbak.zvak kept"));
}

TEST_F(NvSequenceTest, HandshakeFormFollowsModuleAndReadListFollowsNvReadFile) {
  struct Case { const wchar_t* module; const wchar_t* readFile; bool longForm; const char* xml; };
  // A nonempty read-file name has ".xml" appended, while an empty one gives the default read XML.
  // The module name alone decides between the short and long handshake, as the expected calls show
  // for each module.
  const Case cases[] = {
      {L"ZX310", L"", true, "Zorvane_NVBak_Read.xml"},
      {L"QV420X", L"MyRead", true, "MyRead.xml"},
      {L"", L"MyRead", false, "MyRead.xml"},
      {L"QM1310", L"", true, "Zorvane_NVBak_Read.xml"},
  };
  for (const Case& c : cases) {
    // The call record is cleared each round, so Calls() shows only this round's commands.
    fs::remove(m_dir / "calls.txt");
    engine->m_csModule = c.module;
    engine->m_csNvReadFile = c.readFile;
    EXPECT_EQ(Backup(), DL_OK);
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], c.longForm ? LongHandshake() : ShortHandshake()) << WideToAnsi(c.module);
    EXPECT_EQ(calls[1], SendXml(c.xml));
    // The read XML is written into the working directory under the name sent to the loader.
    EXPECT_TRUE(fs::exists(c.xml));
  }
}

// Each failing step ends its sequence with its code and failure text; nothing after it runs.
TEST_F(NvSequenceTest, AFailingStepGivesItsCodeAndStopsTheSequence) {
  enum Op { BACKUP, RESTORE, SAHARA };
  struct Case { Op op; const char* failOn; int code; const char* text; std::size_t calls; };
  // The calls column equals the failing step's place in its sequence, so each case proves that no
  // later step ran.
  const Case cases[] = {
      {BACKUP, "ProtocolServer", DL_ERR_SAHARA, "[NV BACKUP]: Error->SAHARA handshake fail! Please retry!\n", 1},
      {BACKUP, "--sendxml", DL_ERR_NV_READ, "[NV BACKUP]: Backup NV partition failed!\n", 2},
      {BACKUP, "--reset", DL_ERR_RESET, "[NV BACKUP]: Error->Reset module fail! Please restart the module!\n", 3},
      {RESTORE, "ProtocolServer", DL_ERR_SAHARA, "[NV RESTORE]: SAHARA handshake fail! Please retry!\n", 1},
      {RESTORE, "--sendxml", DL_ERR_NV_WRITE, "[NV RESTORE]: Errror->Restore NV partition failed!\n", 2},
      {RESTORE, "--setactivepartition", DL_ERR_SET_ACTIVE,
       "[NV RESTORE]: Error->Set active partition fail! Please restart the module!\n", 3},
      {RESTORE, "--reset", DL_ERR_RESET, "[NV RESTORE]: Error->Reset module fail! Please restart the module!\n", 4},
      {SAHARA, " -k", DL_ERR_SAHARA, "[SAHARA]: Error->SAHARA reset fail! Please check module or retry!", 1},
      {SAHARA, " -x", DL_ERR_SAHARA, "[SAHARA]: Error->SAHARA handshake fail! Please check module or retry!", 2},
      {SAHARA, "--reset", DL_ERR_RESET, "[SAHARA]: Error->Restart module fail! Please manual restart the module!", 3},
  };
  qm::MakeDirs("ZVAK");
  const std::string dump = (m_dir / "work/ZVAK/Time1_efs2_nvbak.zvak").string();
  // The dump has the full size of its row, so the restore is not refused on size before the tools
  // run.
  std::ofstream(dump) << std::string(4096, 'e');  // the size of its row
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failOn);
    fs::remove(m_dir / "calls.txt");
    // The log and the window records are cleared each round, so the texts found belong to this
    // case.
    fs::remove("WholePKUpdate.log");
    window.Clear();
    FailOn(c.failOn);
    const int code = c.op == BACKUP ? Backup() : c.op == RESTORE ? Restore(dump) : Sahara();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(Calls().size(), c.calls);
    // A short wait whose result is ignored, giving late status posts time to arrive before they
    // are read.
    window.WaitFor(0xFFFF, 1, 50);
    const auto status = window.RecordsOf(UM_STATUS_TEXT);
    ASSERT_FALSE(status.empty());
    EXPECT_EQ(status.back().text, c.text);  // posted as it stands, line end included
    std::string logged = c.text;
    // Some texts end in a line end and the SAHARA ones do not, so any line end is stripped before
    // exactly one is added for the log search.
    if (logged.back() == '\n') logged.pop_back();
    EXPECT_TRUE(Has(Log(), logged + "\n")) << Log();
  }
}

// The question about missing backup sections is the manual run's, asked before the
// switch: on the module in download mode the sequence goes on as after Yes.
TEST_F(NvSequenceTest, WithoutBackupSectionsTheSequenceAsksNothing) {
  // The reserve list is emptied, and the box answer is set to No in case a box were shown.
  for (auto& entry : engine->m_csNvReserve) entry.clear();
  boxAnswer = IDNO;
  EXPECT_EQ(Backup(), DL_OK);
  // No box is shown and all three calls run, as they would after Yes.
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Calls().size(), 3u);
  EXPECT_TRUE(fs::exists("Zorvane_NVBak_Read.xml"));
}

TEST_F(NvSequenceTest, RestoreWritesTheChosenDumpSetsTheActivePartitionAndResets) {
  // Custom read and write file names are set, yet the restore still sends
  // "./Zorvane_NVBak_Restore.xml".
  engine->m_csNvReadFile = L"MyRead";
  engine->m_csNvWriteFile = L"MyWrite";
  const std::string dump = (m_dir / "work/ZVAK/8640_fsg_nvbak.zvak").string();
  qm::MakeDirs("ZVAK");
  std::ofstream(dump) << std::string(4096, 'f');  // the size of its row
  EXPECT_EQ(Restore(dump), DL_OK);
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         ShortHandshake(), SendXml("./Zorvane_NVBak_Restore.xml"),
                         "BinLoader.exe --port=" + kPort + " --setactivepartition=0 --noprompt --zlpawarehost=1 --memoryname=nand",
                         Reset()}));
  // Unlike the backup, the restore begins with a pause before the handshake; the 13 lines come
  // from three pauses and the step texts.
  EXPECT_EQ(Status(13), Join({kWait,
                              {"[NV RESTORE]: Starting the Sahara service...", "[NV RESTORE]: SAHARA handshake success..."},
                              kWait,
                              {"[NV RESTORE]: Start restore NV files...", "[NV RESTORE]: Finish restore NV files..."},
                              kWait,
                              {"[NV RESTORE]: Start set active partition...", "[NV RESTORE]: Finish set active partition...",
                               "[NV RESTORE]: Restore finish, Prepare to Reset Module...",
                               "[NV RESTORE]: Please wait until the module restart finish!!!"}}));
  const std::string xml = ReadText("Zorvane_NVBak_Restore.xml");
  // The restore XML names the chosen dump by its full path and takes the label "fsg" from the
  // dump's name.
  EXPECT_TRUE(Has(xml, "filename=\"" + dump + "\"")) << xml;
  EXPECT_TRUE(Has(xml, "label=\"fsg\"")) << xml;
}

TEST_F(NvSequenceTest, NoPartitionListMeansCodeOne) {
  // Without the list, neither sequence can build its XML, so neither calls a tool.
  fs::remove(m_dir / "fw/rawprogram_nand_p4k_b256k.xml");
  EXPECT_EQ(Backup(), DL_ERR_PROGRAMMER);
  EXPECT_EQ(Restore((m_dir / "work/ZVAK/8640_fsg_nvbak.zvak").string()), DL_ERR_PROGRAMMER);
  EXPECT_TRUE(Calls().empty());
  const std::vector<std::string> status = Status(2);
  EXPECT_EQ(status, (std::vector<std::string>{"[NV BACKUP]: GenerateReadWriteXML Failed\n",
                                              "[NV RESTORE]: GenerateRestoreXML Failed\n"}));
  // The log shows the search folder and the serial number, which is empty here, used for the
  // backup XML.
  EXPECT_TRUE(Has(Log(), "[NV BACKUP]: GenerateReadWriteXML: bak_file_path=" + Folder() + "/, m_csSN= ")) << Log();
}

TEST_F(NvSequenceTest, MissingFilesAreNotedAndTheLoaderRunFails) {
  // With the loader and the erase XML removed, only the handshake runs before the backup fails.
  fs::remove(m_dir / "bin/BinLoader.exe");
  fs::remove(m_dir / "fw/FHLoaderErase.xml");
  EXPECT_EQ(Backup(), DL_ERR_NV_READ);
  EXPECT_EQ(Calls(), std::vector<std::string>{ShortHandshake()});
  const std::string log = Log();
  EXPECT_TRUE(Has(log, "[NV BACKUP]: BinLoader.exe file not exist!")) << log;
  EXPECT_TRUE(Has(log, "[NV BACKUP]: FHLoaderErase.xml file not exist!")) << log;
  // Only logged, never posted.
  for (const std::string& line : Status(5)) EXPECT_FALSE(Has(line, "not exist")) << line;

  window.Clear();
  // With the loader missing, the Sahara sequence fails with the reset code, and its second status
  // line names the missing file.
  EXPECT_EQ(Sahara(), DL_ERR_RESET);
  EXPECT_TRUE(Has(Log(), "[info] Sahara->BinLoader.exe file not exist!"));
  const std::vector<std::string> status = Status(2);
  ASSERT_GE(status.size(), 2u);
  EXPECT_EQ(status[1], "[SAHARA]: Error->BinLoader.exe file not exist!");
}

TEST_F(NvSequenceTest, SaharaResetResetsShakesHandsTheLongWayAndRestarts) {
  engine->m_csModule = L"";  // MODULE plays no part here
  EXPECT_EQ(Sahara(), DL_OK);
  // Sahara reset runs three calls: a "-k" reset, the long handshake regardless of module, and a
  // loader reset without the zlpawarehost and memoryname options.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"ProtocolServer.exe -p " + kPort + " -k", LongHandshake(),
                                               "BinLoader.exe --port=" + kPort + " --reset --noprompt"}));
  EXPECT_EQ(Status(9), Join({{"[SAHARA]: Check the associated file. Please waiting!!!",
                              "[SAHARA]: Execute SAHARA resetting... Please waiting!!!"},
                             kWait,
                             {"[SAHARA]: SAHARA reset success!!! Prepare to execute SAHARA handshake!!!",
                              "[SAHARA]: SAHARA handshake success!!! Prepare to restart module!!!"},
                             kWait,
                             {"[SAHARA]: Module restarting, please waiting!!!"}}));
}

}  // namespace
}  // namespace manualnv_test
