// The main window without a module: start-up, the refusals of its commands, the erase
// query, maximise and restore, the workflows' messages, and the loaders it ends on close.
#include "ui/tests/support/UiFixture.h"

#include "device/ComThreadProcess.h"
#include "device/Messages.h"
#include "device/SharedTypes.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "ui/DuiFrameWndComSelect.h"
#include "ui/DuiFrameWndNotify.h"
#include "platform/core/Text.h"
#include "settings/ConfigUpdater.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace DuiLib;

namespace {

// Second box shown after "ComPort Is Invalid!" or "File Path Is Invalid!" in several refusal rows;
// the rows list the boxes in the order they appear.
const wchar_t* const kInvalid = L"Invalid File or Port, Please Check Them!!!";
// Port texts in the form the chooser leaves them. The FOTA test expects the COM number 3 to be
// taken from the "(COM3)" part of this text.
const wchar_t* const kAtPort = L"USB AT Port [ttyUSB2] (COM3)";
// The Diagnostics port is accepted by the manual NV commands but refused for a diff package, which
// needs the AT port.
const wchar_t* const kDiagPort = L"USB Diagnostics Port [ttyUSB0] (COM1)";
// The NMEA port is refused by the Sahara reset, so that refusal can be reached.
const wchar_t* const kNmeaPort = L"USB NMEA Port [ttyUSB1] (COM2)";

// Workflows that only note that they were started; a held one keeps its mode busy until
// the test lets it go (10 s at most).
std::atomic<int> g_started[6];
// Mode whose fake workflow stays running until the test sets this back to 0. The arrays beside it
// are indexed by mode value, and the tests' loops read indices 1 to 5.
std::atomic<int> g_heldMode{0};
// Overwritten on each start of a mode, so it holds only that mode's latest inputs.
RunInputs g_inputs[6];  // what each mode's last run was handed
// The inputs are stored before the atomic count rises. A test thread that has seen the new count
// therefore also sees the inputs, because the default atomic operations are sequentially
// consistent. While the mode is held, it polls every 1 ms for at most 10000 rounds (about 10 s,
// more if sleeps overrun). It then calls ClearSlot for the mode; the busy-refusal test later waits
// for AnyRunBusy to turn false.
void NoteStart(ComThread_Process* link, int mode, const WorkflowRun& run) {
  g_inputs[mode] = run.inputs;
  ++g_started[mode];
  // Re-reads g_heldMode on each round, so a test that sets it to 0 ends the wait within about a
  // millisecond.
  for (int i = 0; i < 10000 && g_heldMode == mode; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  link->ClearSlot(mode);
}
// One thin wrapper per mode, so each can be registered as that mode's workflow with the signature
// RegisterWorkflow takes.
void FakeBackup(ComThread_Process* link, const WorkflowRun& run) { NoteStart(link, MODE_NV_BACKUP, run); }
void FakeRestore(ComThread_Process* link, const WorkflowRun& run) { NoteStart(link, MODE_NV_RESTORE, run); }
void FakeSahara(ComThread_Process* link, const WorkflowRun& run) { NoteStart(link, MODE_SAHARA_RESET, run); }
void FakeWhole(ComThread_Process* link, const WorkflowRun& run) { NoteStart(link, MODE_WHOLE_PACKAGE, run); }
void FakeFota(ComThread_Process* link, const WorkflowRun& run) { NoteStart(link, MODE_FOAT, run); }

// Fixture that opens the main window with every workflow replaced by a fake. No module is present,
// so a start only records its inputs and never reaches a device.
class MainWindowTest : public UiFixture {
protected:
  // Counts are zeroed and the fakes are registered before the window opens, so nothing the window
  // starts can reach a real workflow or see a previous test's counts. g_heldMode and g_inputs are
  // not reset here; the tests that hold a mode set it back themselves.
  void SetUp() override {
    UiFixture::SetUp();
    // If the base fixture already failed fatally, the window is not opened.
    if (HasFatalFailure()) return;
    UseEmptyDeviceRoot();
    // The globals persist across tests in the same process, so each test starts from zero starts.
    for (auto& n : g_started) n = 0;
    ComThread_Process::RegisterWorkflow(MODE_WHOLE_PACKAGE, &FakeWhole);
    ComThread_Process::RegisterWorkflow(MODE_FOAT, &FakeFota);
    ComThread_Process::RegisterWorkflow(MODE_NV_BACKUP, &FakeBackup);
    ComThread_Process::RegisterWorkflow(MODE_NV_RESTORE, &FakeRestore);
    ComThread_Process::RegisterWorkflow(MODE_SAHARA_RESET, &FakeSahara);
    OpenMainWindow();
  }

  // A port as the chooser leaves it (no module is present in these tests).
  void SetPort(const wchar_t* text) { Control(L"SelectPoName")->SetText(text); }
  // Writes the firmware edit directly, bypassing the file dialog, so any path can be fed to the
  // checks, even one that does not exist.
  void SetFile(const wchar_t* path) { Control(L"SelectFwFilesEd")->SetText(path); }
  // Packs the text into WPARAM through NewMessageText, the form the window's text messages expect.
  // lParam carries flags such as LOG_TEXT_NO_NEWLINE. The message is posted, not sent, so a test
  // must pump before it reads the result.
  void Post(UINT message, const std::string& text, LPARAM lParam = 0) {
    PostMessage(Frame().GetHWND(), message, reinterpret_cast<WPARAM>(NewMessageText(text)), lParam);
  }
  // True only if the count is exactly 1 within 5000. A duplicate start that pushes the count past
  // 1 before a check keeps it from ever matching, so the helper also fails on a double start.
  bool StartedOnce(int mode) {
    return Pump([&] { return g_started[mode] == 1; }, 5000);
  }
};

// A file of the project's firmware fixtures (a start reads them before it goes ahead).
std::wstring FixtureFile(const std::string& relative) {
  // Joins the source folder taken from QM_SOURCE_DIR with the fixtures folder. It runs during
  // static initialisation for the constants below, so the variable must already be in the test
  // process's environment.
  return qm::Utf8ToWide(std::string(std::getenv("QM_SOURCE_DIR")) + "/tests/fixtures/" + relative);
}
// A real programmer from the fixtures. Start rows use it when the input checks must pass and only
// some other condition is under test.
const std::wstring kProgrammer = FixtureFile("firmware/prog_firehose_nand.mbn");

// A real diff package from the fixtures, used where a FOTA start must get past the file checks.
const std::wstring kDiffPackage = FixtureFile("fota/update_diff.zip");

// Both spellings of the tag yield the same class, so the main frame matches the tag without regard
// to case. The chooser and the popup build none, and the frame returns null for a stock tag such
// as "Button". The unique_ptr owns each control the frame creates.
TEST(WindowControlFactories, OnlyTheMainWindowBuildsCustomControls) {
  CDuiFrameWnd frame;
  CDuiFrameWndComSelect chooser;
  CDuiFrameWndNotify popup;
  for (LPCTSTR tag : {L"Cst_H_CenterLayout", L"CST_H_CENTERLAYOUT"}) {
    std::unique_ptr<CControlUI> control(frame.CreateControl(tag));
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->GetClass(), L"CCst_H_CenterLayoutUI");
    EXPECT_EQ(chooser.CreateControl(tag), nullptr);
    EXPECT_EQ(popup.CreateControl(tag), nullptr);
  }
  EXPECT_EQ(frame.CreateControl(L"Button"), nullptr);
}

// Checks the state right after opening: download type 1 with radio1 selected, no platform chosen,
// the manual-only controls hidden or disabled, and the host and frame sized to the skin's initial
// size.
TEST_F(MainWindowTest, StartsIdleWithTitleTypeAndSizeFromTheSkin) {
  // rfind with position 0 tests for a prefix, so the version that follows "V" is not pinned.
  EXPECT_EQ(Text(L"Instance_Name_LB").rfind(L"Quenmark: Common-NA V", 0), 0u) << Text(L"Instance_Name_LB");
  EXPECT_EQ(Frame().m_nDownloadType, 1);
  EXPECT_TRUE(Selected(L"radio1"));
  EXPECT_FALSE(Selected(L"Plat_Qualcomm"));
  EXPECT_FALSE(Selected(L"Plat_MTK"));
  EXPECT_FALSE(Visible(L"Opt_X_co"));
  EXPECT_FALSE(Visible(L"Opt_Y_co"));
  for (const wchar_t* name : {L"NVBkFwFilesEd", L"BrowseNVBTN", L"BackupBTN", L"RestoreBTN", L"SaharaBTN"}) {
    EXPECT_FALSE(Enabled(name)) << name;
  }
  EXPECT_FALSE(Visible(L"Backup_CHB"));
  EXPECT_EQ(Text(L"Tips_LB"), L"");
  EXPECT_EQ(Text(L"Update_progress"), L"0%");
  EXPECT_TRUE(LooksIdle());
  const SIZE skin = Frame().GetPaintManager()->GetInitSize();
  const RECT host = Host().GetWindowRect();
  EXPECT_EQ(RectWidth(host), skin.cx);
  EXPECT_EQ(RectHeight(host), skin.cy);
  EXPECT_EQ(RectWidth(Frame().GetWindowRect()), skin.cx);
  Grab("main_window_offscreen.png");
}

// Each row sets platform, type, port and file, clicks one command, and expects exactly its boxes
// in order. Every refusal must leave the window idle and start no mode.
TEST_F(MainWindowTest, EveryRefusalShowsItsBoxAndLeavesTheWindowIdle) {
  // "/fw/" (4) + 504 letters + ".zip" (4) = 512 characters, which is 512 bytes in UTF-8 since all
  // are ASCII. This row's refusal shows only one box, without kInvalid.
  const std::wstring kTooLongZip = L"/fw/" + std::wstring(504, L'a') + L".zip";  // 512 bytes
  struct Row {
    const char* name;
    const wchar_t* platform;  // clicked first (null: none)
    const wchar_t* type;      // "radio1" or "radio2"
    const wchar_t* port;
    const wchar_t* file;
    const wchar_t* button;
    std::vector<std::wstring> boxes;
  } rows[] = {
      {"no port", L"Plat_Qualcomm", L"radio1", L"", L"/fw/prog_firehose_nand.mbn", L"DownLoadBt",
       {L"ComPort Is Invalid!", kInvalid}},
      {"no file", L"Plat_Qualcomm", L"radio1", kAtPort, L"", L"DownLoadBt", {L"File Path Is Invalid!", kInvalid}},
      {"whole package with a zip", L"Plat_Qualcomm", L"radio1", kAtPort, L"/fw/update_diff.zip", L"DownLoadBt",
       {L"File Path Is Invalid!", kInvalid}},
      {"diff package with a programmer", L"Plat_Qualcomm", L"radio2", kAtPort, L"/fw/prog_firehose_nand.mbn",
       L"DownLoadBt", {L"File Path Is Invalid!", kInvalid}},
      {"diff package with a path too long for the link", L"Plat_Qualcomm", L"radio2", kAtPort,
       kTooLongZip.c_str(), L"DownLoadBt", {L"File Path Is Invalid!"}},
      {"diff package on the Diagnostics port", L"Plat_Qualcomm", L"radio2", kDiagPort, L"/fw/update_diff.zip",
       L"DownLoadBt", {L"Diff package need AT port!"}},
      {"diff package without a platform", nullptr, L"radio2", kAtPort, L"/fw/update_diff.zip", L"DownLoadBt",
       {L"Foat update only use in Qualcomm platform!!!"}},
      {"diff package on MediaTek", L"Plat_MTK", L"radio2", L"", L"/fw/update_diff.zip", L"DownLoadBt",
       {L"Foat update only use in Qualcomm platform!!!"}},
      {"NV backup on the AT port", L"Plat_Qualcomm", L"radio1", kAtPort, L"/fw/prog_firehose_nand.mbn",
       L"BackupBTN", {L"Manual NV files Backup or Restore Need Diagnostics Port or QDLoader Port!!!"}},
      {"NV restore on the AT port", L"Plat_Qualcomm", L"radio1", kAtPort, L"/fw/prog_firehose_nand.mbn",
       L"RestoreBTN", {L"Manual NV files Backup or Restore Need Diagnostics Port or QDLoader Port!!!"}},
      {"NV restore of a non-zip with the diff type", L"Plat_Qualcomm", L"radio2", kDiagPort, L"/fw/update_diff.zip",
       L"RestoreBTN", {L"File Path Is Invalid!", kInvalid}},
      {"Sahara reset on the NMEA port", L"Plat_Qualcomm", L"radio1", kNmeaPort, L"/fw/prog_firehose_nand.mbn",
       L"SaharaBTN", {L"SAHARA State Reset Need Diagnostics Port or QDLoader Port or AT Port or Modem Port!!!"}},
      {"NV backup on MediaTek", L"Plat_MTK", L"radio1", L"", L"/fw/flash.xml", L"BackupBTN",
       {L"MTK Platform Temporary Do Not Support!!!"}},
      {"NV file on MediaTek", L"Plat_MTK", L"radio1", L"", L"/fw/flash.xml", L"BrowseNVBTN",
       {L"MTK Platform Temporary Do Not Support!!!"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh window: a chosen platform disables the other one for the rest of the run.
    CloseMainWindow();
    OpenMainWindow();
    // A null platform leaves both platforms unchosen. This is how the "diff package without a
    // platform" row reaches the Qualcomm-only refusal.
    if (row.platform) {
      ASSERT_TRUE(Click(row.platform));
    }
    ASSERT_TRUE(Click(row.type));
    // Manual mode is turned on for every row, so the NV and Sahara buttons are enabled. The
    // download rows run with it on as well.
    ASSERT_TRUE(Click(L"Manual_CKB"));
    SetPort(row.port);
    SetFile(row.file);
    // The NV field is filled so the NV rows are refused for their port or platform, not for an
    // empty NV file.
    Control(L"NVBkFwFilesEd")->SetText(L"/fw/ZVAK/Time_1_nvbak.txt");
    // Clearing first makes Boxes() hold only what this click produced.
    ClearBoxes();
    ASSERT_TRUE(Click(row.button));
    // Gives the click's handling and any posted follow-up time to run before the boxes are read.
    PumpFor(50);
    EXPECT_EQ(Boxes(), row.boxes);
    EXPECT_TRUE(LooksIdle());
    // Mode 0 is never used as a workflow here, so modes 1 to 5 cover every fake.
    for (int mode = 1; mode <= 5; ++mode) EXPECT_EQ(g_started[mode], 0) << "mode " << mode;
  }
}

// What the run would read is checked before it starts: a box names the file and what is
// wrong, and nothing starts (the module is never switched for such input). The manual NV
// commands check what their own runs use.
TEST_F(MainWindowTest, InputFilesTheRoadCannotUseAreRefusedWithABox) {
  namespace fs = std::filesystem;
  // The paths below append names to dir with no separator, so it ends in one.
  const std::string dir = qmtest::MakeTempDir("qm_ui_inputs");
  fs::create_directories(dir + "work");
  const fs::path oldDir = fs::current_path();
  // The ZVAK checks are relative to the working folder, so it is moved into "work". The original
  // is restored at the end of the test.
  fs::current_path(dir + "work");
  fs::copy(qm::WideToUtf8(FixtureFile("firmware")), dir + "fw", fs::copy_options::recursive);
  // Without modem_ver.txt, the bare programmer row is refused on the AT port for the missing
  // version file.
  fs::remove(dir + "fw/modem_ver.txt");
  // A one-byte .zvak file. It serves as the NV field value and, in one row, as a programmer that
  // is not .mbn or .elf.
  std::ofstream(dir + "SN1_efs2_nvbak.zvak") << "x";
  // A zero-byte zip, for the "empty diff package" refusal.
  std::ofstream(dir + "empty-diff.zip") << "";
  const std::wstring emptyDiff = qm::Utf8ToWide(dir + "empty-diff.zip");
  // A program folder with the Sahara loader only.
  fs::create_directories(dir + "bin");
  // A program folder with ProtocolServer.exe but no BinLoader.exe. Rows that point the program
  // folder here hit the missing-loader refusal. The file is a shell script made executable by its
  // owner.
  std::ofstream(dir + "bin/ProtocolServer.exe") << "#!/bin/sh\n";
  fs::permissions(dir + "bin/ProtocolServer.exe", fs::perms::owner_all);
  const std::wstring bare = qm::Utf8ToWide(dir + "fw/prog_firehose_nand.mbn");
  const std::wstring zvak = qm::Utf8ToWide(dir + "SN1_efs2_nvbak.zvak");
  const std::wstring replaced = L"/fw/caf\uFFFD/prog_firehose_nand.mbn";
  const std::wstring noNvPartition =
      L"No NV partition is configured (NVRESERVE1 to NVRESERVE10 in ATSettings.ini are empty): erase all would lose "
      L"the module's NV";
  // Expected box when a file named ZVAK sits in the working folder, which here is dir + "work".
  const std::wstring zvakFile = qm::Utf8ToWide(dir) +
                                L"work/ZVAK is a file, not a folder: the NV backup writes its dumps into the folder ZVAK/ "
                                L"of the working folder";
  // A package without its partition list.
  fs::copy(dir + "fw", dir + "fw_nolist", fs::copy_options::recursive);
  // With no rawprogram list, the NV backup has no partition list to read.
  fs::remove(dir + "fw_nolist/rawprogram_nand_p4k_b256k.xml");
  const std::wstring noList = qm::Utf8ToWide(dir + "fw_nolist/prog_firehose_nand.mbn");
  const std::wstring listAsProgrammer = qm::Utf8ToWide(dir + "fw/rawprogram_nand_p4k_b256k.xml");
  // The list file itself used as the programmer. It is refused for its suffix before it is read as
  // a list.
  const std::wstring notProgrammer = L"Firehose programmer " + listAsProgrammer + L" is not a *.mbn or *.elf file";
  // A package whose list has none of the NV partitions the settings name.
  fs::copy(dir + "fw", dir + "fw_norow", fs::copy_options::recursive);
  // Truncated to a list whose only row is sbl, so neither NV partition the settings name (efs2,
  // fsg) has a row.
  std::ofstream(dir + "fw_norow/rawprogram_nand_p4k_b256k.xml", std::ios::trunc)
      << "<data><program label=\"sbl\" num_partition_sectors=\"16\" SECTOR_SIZE_IN_BYTES=\"4096\"/></data>";
  const std::wstring noRow = qm::Utf8ToWide(dir + "fw_norow/prog_firehose_nand.mbn");
  // A package whose partition list has neither NV partition the settings name.
  fs::copy(qm::WideToUtf8(FixtureFile("firmware")), dir + "fw_nonv", fs::copy_options::recursive);
  // Removes the efs2 and fsg rows from a fresh copy of the fixture list. Erase all is then refused
  // before its question.
  ASSERT_TRUE(qmtest::WithoutRows(dir + "fw_nonv/rawprogram_nand_p4k_b256k.xml", {"efs2", "fsg"}));
  const std::wstring noNvRow = qm::Utf8ToWide(dir + "fw_nonv/prog_firehose_nand.mbn");
  // A package whose partition list lost its closing tag, and one whose patch list holds no element.
  fs::copy(dir + "fw", dir + "fw_cut", fs::copy_options::recursive);
  // Turning the closing tag into an opening one leaves the XML unterminated, so loading the list
  // fails with the parser's message.
  ASSERT_TRUE(qmtest::ReplaceFirst(dir + "fw_cut/rawprogram_nand_p4k_b256k.xml", "</data>", "<data>"));
  const std::wstring cutList = qm::Utf8ToWide(dir + "fw_cut/prog_firehose_nand.mbn");
  const std::wstring listNotLoaded =
      L"Can't load xml file: " + qm::Utf8ToWide(dir) +
      L"fw_cut/rawprogram_nand_p4k_b256k.xml: Error reading end tag. (line 10)";
  fs::copy(dir + "fw", dir + "fw_nopatch", fs::copy_options::recursive);
  // A patch list holding only the XML declaration, so it has no root element.
  ASSERT_TRUE(qmtest::WriteFile(dir + "fw_nopatch/patch_p4k_b256k.xml", "<?xml version=\"1.0\" ?>\n"));
  const std::wstring noPatch = qm::Utf8ToWide(dir + "fw_nopatch/prog_firehose_nand.mbn");
  // Fields with defaults can be left off the end of a row: the download button, the real program
  // folder, and no ZVAK file.
  struct Row {
    const char* name;
    const wchar_t* type;
    const wchar_t* port;
    std::wstring file;
    bool eraseAll;
    bool noNvPartitions;
    std::wstring box;
    const wchar_t* button = L"DownLoadBt";
    std::string programFolder = BinDir();  // where the loaders are looked for
    bool zvakIsAFile = false;              // in the working folder
  } rows[] = {
      {"a missing programmer", L"radio1", kAtPort, L"/fw/none/prog_firehose_nand.mbn", false, false,
       L"Firehose programmer /fw/none/prog_firehose_nand.mbn does not exist"},
      {"a backup as programmer", L"radio1", kDiagPort, zvak, false, false,
       L"Firehose programmer " + zvak + L" is not a *.mbn or *.elf file"},
      {"a package without modem_ver.txt on the AT port", L"radio1", kAtPort, bare, false, false,
       L"FW package's " + qm::Utf8ToWide(dir) + L"fw/modem_ver.txt does not exist"},
      {"erase all with no NV partition configured", L"radio1", kAtPort, kProgrammer, true, true, noNvPartition},
      {"a missing diff package", L"radio2", kAtPort, L"/fw/none-diff.zip", false, false,
       L"Diff package /fw/none-diff.zip does not exist"},
      {"an empty diff package", L"radio2", kAtPort, emptyDiff, false, false,
       L"Diff package " + emptyDiff + L" is empty (0 bytes): there is nothing to send"},
      {"no BinLoader.exe beside the program", L"radio1", kAtPort, kProgrammer, false, false,
       L"Loader " + qm::Utf8ToWide(dir) + L"bin/BinLoader.exe does not exist", L"DownLoadBt", dir + "bin/"},
      {"a path a conversion mangled", L"radio1", kAtPort, replaced, false, false,
       L"File path /fw/caf\\uFFFD/prog_firehose_nand.mbn holds bytes that are not UTF-8: rename the file or its folder"},
      {"erase all with a ZVAK file", L"radio1", kAtPort, kProgrammer, true, false, zvakFile, L"DownLoadBt", BinDir(),
       true},
      // Refused before the erase question is asked.
      {"erase all with no NV row in the package", L"radio1", kAtPort, noNvRow, true, false,
       L"No row of " + qm::Utf8ToWide(dir) +
           L"fw_nonv/rawprogram_nand_p4k_b256k.xml is an NV partition named by NVRESERVE1 to NVRESERVE10 in "
           L"ATSettings.ini (NVRESERVE1=efs2, NVRESERVE2=fsg): erase all would lose the module's NV"},
      {"a partition list that does not load", L"radio1", kAtPort, cutList, false, false, listNotLoaded},
      {"a patch list with no element", L"radio1", kDiagPort, noPatch, false, false,
       L"Can't find xml file root-element ! in " + qm::Utf8ToWide(dir) + L"fw_nopatch/patch_p4k_b256k.xml"},
      // The manual NV commands, each with what its own run uses.
      {"NV backup with a missing programmer", L"radio1", kDiagPort, L"/fw/none/prog_firehose_nand.mbn", false, false,
       L"Firehose programmer /fw/none/prog_firehose_nand.mbn does not exist", L"BackupBTN"},
      {"NV backup with a ZVAK file", L"radio1", kDiagPort, kProgrammer, false, false, zvakFile, L"BackupBTN", BinDir(),
       true},
      {"NV backup without a partition list", L"radio1", kDiagPort, noList, false, false,
       L"FW package has no rawprogram_nand_*.xml beside " + noList, L"BackupBTN"},
      {"NV backup with a partition list that does not load", L"radio1", kDiagPort, cutList, false, false, listNotLoaded,
       L"BackupBTN"},
      {"NV restore without BinLoader.exe", L"radio1", kDiagPort, kProgrammer, false, false,
       L"Loader " + qm::Utf8ToWide(dir) + L"bin/BinLoader.exe does not exist", L"RestoreBTN", dir + "bin/"},
      {"Sahara reset without BinLoader.exe", L"radio1", kAtPort, kProgrammer, false, false,
       L"Loader " + qm::Utf8ToWide(dir) + L"bin/BinLoader.exe does not exist", L"SaharaBTN", dir + "bin/"},
      {"NV backup with a partition list as programmer", L"radio1", kDiagPort, listAsProgrammer, false, false,
       notProgrammer, L"BackupBTN"},
      {"NV restore with a partition list as programmer", L"radio1", kDiagPort, listAsProgrammer, false, false,
       notProgrammer, L"RestoreBTN"},
      {"Sahara reset with a partition list as programmer", L"radio1", kAtPort, listAsProgrammer, false, false,
       notProgrammer, L"SaharaBTN"},
      {"NV restore with an empty firmware field", L"radio1", kDiagPort, L"", false, false,
       L"The firmware field is empty: choose the Firehose programmer (*.mbn or *.elf)", L"RestoreBTN"},
      {"NV backup whose settings find no row", L"radio1", kDiagPort, noRow, false, false,
       L"No row of " + qm::Utf8ToWide(dir) +
           L"fw_norow/rawprogram_nand_p4k_b256k.xml is an NV partition named by NVRESERVE1 to NVRESERVE10 in "
           L"ATSettings.ini (NVRESERVE1=efs2, NVRESERVE2=fsg): the NV backup has nothing to back up",
       L"BackupBTN"},
  };
  // Each row gets a fresh window, because a chosen platform disables the other one and earlier
  // clicks would carry over.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CloseMainWindow();
    OpenMainWindow();
    ASSERT_TRUE(Click(L"Plat_Qualcomm"));
    ASSERT_TRUE(Click(row.type));
    if (row.eraseAll) {
      ASSERT_TRUE(Click(L"Erase_All_CB"));
    }
    // The settings object is shared by every test. The row blanks both NV names and the loop puts
    // the saved values back after the click, so later rows and tests see the configured names.
    CConfigUpdater* settings = CConfigUpdater::GetInstance();
    const std::wstring reserve1 = settings->m_NVRESERVE1, reserve2 = settings->m_NVRESERVE2;
    if (row.noNvPartitions) settings->m_NVRESERVE1 = settings->m_NVRESERVE2 = L"";
    // Manual mode is turned on only for the NV and Sahara buttons, because those buttons are
    // disabled without it.
    if (std::wstring(row.button) != L"DownLoadBt") {
      ASSERT_TRUE(Click(L"Manual_CKB"));
    }
    SetPort(row.port);
    SetFile(row.file.c_str());
    Control(L"NVBkFwFilesEd")->SetText(zvak.c_str());
    // Created in the working folder, dir + "work", just before the click. It is removed right
    // after pumping.
    if (row.zvakIsAFile) std::ofstream("ZVAK") << "x";
    ClearBoxes();
    // Points the loader lookup at the row's folder for this click only. It is set back before the
    // expectations, so the next row and test use the real program folder.
    qm::SetExecutableDirForTests(row.programFolder);
    ASSERT_TRUE(Click(row.button));
    PumpFor(50);
    qm::SetExecutableDirForTests(BinDir());
    fs::remove("ZVAK");
    settings->m_NVRESERVE1 = reserve1;
    settings->m_NVRESERVE2 = reserve2;
    // Exactly one box per row: the first check that fails stops the start.
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{row.box});
    EXPECT_TRUE(LooksIdle());
    for (int mode = 1; mode <= 5; ++mode) EXPECT_EQ(g_started[mode], 0) << "mode " << mode;
  }
  fs::current_path(oldDir);
}

// The update writes into the working folder only when it backs up the NV partitions, as
// the NV backup box (hidden for a whole package) or erase all choose: a ZVAK that is a file
// is refused only then.
TEST_F(MainWindowTest, AZvakFileIsRefusedOnlyWhenTheUpdateBacksUpTheNv) {
  namespace fs = std::filesystem;
  // A fresh working folder holding a file named ZVAK. This test uses the window from SetUp, where
  // only Qualcomm gets chosen.
  const std::string dir = qmtest::MakeTempDir("qm_ui_backup_choice");
  const fs::path oldDir = fs::current_path();
  fs::current_path(dir);
  std::ofstream("ZVAK") << "x";
  ASSERT_TRUE(Click(L"Plat_Qualcomm"));
  SetPort(kDiagPort);
  SetFile(kProgrammer.c_str());
  // Choosing Qualcomm leaves the NV backup box ticked for the whole package. The update would
  // therefore write into ZVAK/, so the ZVAK file is refused.
  ASSERT_TRUE(Selected(L"Backup_CHB"));
  ClearBoxes();
  ASSERT_TRUE(Click(L"DownLoadBt"));
  PumpFor(50);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{qm::Utf8ToWide(dir) +
                                               L"ZVAK is a file, not a folder: the NV backup writes its dumps into "
                                               L"the folder ZVAK/ of the working folder"});
  EXPECT_EQ(g_started[MODE_WHOLE_PACKAGE], 0);

  // Choosing the whole package again clears the backup box and selects erase all.
  ASSERT_TRUE(Click(L"radio2"));
  ASSERT_TRUE(Click(L"radio1"));
  ASSERT_TRUE(Click(L"Erase_All_CB"));
  ASSERT_FALSE(Selected(L"Erase_All_CB"));
  ASSERT_FALSE(Selected(L"Backup_CHB"));
  SetPort(kDiagPort);
  SetFile(kProgrammer.c_str());
  ClearBoxes();
  ASSERT_TRUE(Click(L"DownLoadBt"));
  // With neither backup nor erase all, the ZVAK file is not checked, the run starts, and it is
  // handed backupNv false.
  EXPECT_TRUE(StartedOnce(MODE_WHOLE_PACKAGE));
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{});
  EXPECT_FALSE(g_inputs[MODE_WHOLE_PACKAGE].backupNv);
  fs::current_path(oldDir);
}

// Unlike the other refusals, which keep the port text, the diff-package port refusal also empties
// it.
TEST_F(MainWindowTest, DiffPackageOnTheWrongPortEmptiesThePortText) {
  ASSERT_TRUE(Click(L"Plat_Qualcomm"));
  ASSERT_TRUE(Click(L"radio2"));
  SetPort(kDiagPort);
  SetFile(L"/fw/update_diff.zip");
  ASSERT_TRUE(Click(L"DownLoadBt"));
  EXPECT_EQ(Text(L"SelectPoName"), L"");
}

// The AT port type is set beforehand, so the test shows that closing the chooser resets the type
// to none.
TEST_F(MainWindowTest, ChooserAsksForARowAndLeavesThePortEmptyWhenClosed) {
  Frame().m_nPortType = PORT_TYPE_AT;
  bool stayedOpen = false;
  // Runs once the chooser window opens. OK with no row chosen shows a box and must not close the
  // chooser; the close button then closes it.
  WhenOpen(L"pownd", [&](CWindowWnd* chooser) {
    uitest::Click(chooser, L"ComPortConfirm");
    stayedOpen = uitest::FindWindow(L"pownd") != nullptr;
    uitest::Click(chooser, L"closebtn");
  });
  ASSERT_TRUE(Click(L"SelectPo"));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Please Choose Port!"});
  EXPECT_EQ(Text(L"SelectPoName"), L"");
  EXPECT_EQ(Frame().m_nPortType, PORT_TYPE_NONE);
}

// A row the chooser's skin holds itself is no port: OK or a double-click on it acts as
// with nothing chosen, and the chooser's own rows beside it are still taken.
TEST_F(MainWindowTest, ChooserTakesOnlyItsOwnRows) {
  // The skins with one row of the chooser's list given by the skin.
  const std::string skins = qmtest::MakeTempDir("qm-chooser-skin") + "/";
  std::filesystem::copy(BinDir() + "skin", skins + "skin", std::filesystem::copy_options::recursive);
  const std::string file = skins + "skin/xml/duilib_ComSelect.xml";
  std::ifstream in(file);
  std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // The chooser's list is a self-closing element ending in this attribute. The replacement opens
  // it, adds one row with text "Zeta row", and closes it, so the skin supplies row 0.
  const std::string list = "itemlinecolor=\"#FF222C38\" />";
  const std::size_t at = xml.find(list);
  ASSERT_NE(at, std::string::npos);
  xml.replace(at, list.size(), "itemlinecolor=\"#FF222C38\"><ListLabelElement text=\"Zeta row\" height=\"30\"/></List>");
  std::ofstream(file, std::ios::trunc) << xml;
  // The chooser loads its skin from the resource path, so it reads the modified copy until the
  // path is set back at the end.
  CPaintManagerUI::SetResourcePath(qm::Utf8ToWide(skins).c_str());

  for (const bool byDoubleClick : {false, true}) {
    SCOPED_TRACE(byDoubleClick ? "double-click" : "OK");
    ClearBoxes();
    bool stayedOpen = false;
    WhenOpen(L"pownd", [&](CWindowWnd* window) {
      auto* chooser = dynamic_cast<CDuiFrameWndComSelect*>(window);
      ASSERT_NE(chooser, nullptr);
      auto* rows = static_cast<CListUI*>(uitest::FindControl(chooser, L"SelectPo_List"));
      // Appended after the skin's row, so the chooser's own row for kAtPort is index 1.
      chooser->AddListRow(rows, {kAtPort});
      uitest::Layout(chooser);
      // The skin's row, then the chooser's own.
      for (int index : {0, 1}) {
        if (byDoubleClick) {
          uitest::DoubleClickItem(chooser, L"SelectPo_List", index);
        } else {
          uitest::ClickItem(chooser, L"SelectPo_List", index);
          uitest::Click(chooser, L"ComPortConfirm");
        }
        // After row 0 the chooser must still be open with no port taken. Otherwise the callback
        // returns early, and stayedOpen stays false and fails the expectation.
        if (index == 0) stayedOpen = uitest::FindWindow(L"pownd") != nullptr && chooser->m_strPort.empty();
        if (!stayedOpen) return;
      }
    });
    ASSERT_TRUE(Click(L"SelectPo"));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Text(L"SelectPoName"), kAtPort);
    // Row 0 confirmed with OK shows "Please Choose Port!", while a double-click on it shows
    // nothing. Row 1 is taken either way and closes the chooser with kAtPort.
    EXPECT_EQ(Boxes(), byDoubleClick ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"Please Choose Port!"});
  }
  CPaintManagerUI::SetResourcePath(qm::Utf8ToWide(BinDir()).c_str());
  std::filesystem::remove_all(skins);
}

TEST_F(MainWindowTest, CancelOnTheEraseQueryLeavesTheWindowIdle) {
  ASSERT_TRUE(Click(L"Plat_Qualcomm"));
  ASSERT_TRUE(Click(L"Erase_All_CB"));
  ASSERT_TRUE(Selected(L"Erase_All_CB"));
  SetPort(kAtPort);
  SetFile(kProgrammer.c_str());
  // Every box is answered with Cancel, including the erase question, which ends in a fullwidth
  // question mark.
  AnswerBoxesWith(IDCANCEL);
  ASSERT_TRUE(Click(L"DownLoadBt"));
  PumpFor(50);
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"Are you sure to erase all partition before update \uFF1F"});
  EXPECT_TRUE(LooksIdle());
  // A cancelled question keeps the chosen port, unlike the diff-package port refusal.
  EXPECT_EQ(Text(L"SelectPoName"), kAtPort);
  EXPECT_EQ(g_started[MODE_WHOLE_PACKAGE], 0);

  // OK starts the update and locks the window until the workflow reports.
  AnswerBoxesWith(IDOK);
  ASSERT_TRUE(Click(L"DownLoadBt"));
  EXPECT_TRUE(StartedOnce(MODE_WHOLE_PACKAGE));
  EXPECT_TRUE(g_inputs[MODE_WHOLE_PACKAGE].eraseAll);
  // A started download locks the window: the download button is disabled and the type radios take
  // no mouse input. The fake posts no result, so the lock stays in place.
  EXPECT_FALSE(Enabled(L"DownLoadBt"));
  EXPECT_FALSE(MouseOn(L"radio1"));
  EXPECT_EQ(g_inputs[MODE_WHOLE_PACKAGE].portName, kAtPort);
  EXPECT_EQ(g_inputs[MODE_WHOLE_PACKAGE].fwFile, kProgrammer);
}

// A setting that names no row of the package's list is a warning of erase all: in the
// output view and the log once the update is started, before its workflow runs.
TEST_F(MainWindowTest, EraseAllWarnsOfASettingWithoutARowBeforeTheRun) {
  namespace fs = std::filesystem;
  const std::string dir = qmtest::MakeTempDir("qm_ui_no_fsg");
  const fs::path oldDir = fs::current_path();
  fs::current_path(dir);
  fs::copy(qm::WideToUtf8(FixtureFile("firmware")), dir + "fw", fs::copy_options::recursive);
  // Only the fsg row is removed, so NVRESERVE2 names no row and erase all warns instead of
  // refusing.
  ASSERT_TRUE(qmtest::WithoutRows(dir + "fw/rawprogram_nand_p4k_b256k.xml", {"fsg"}));
  const std::string warning = "NVRESERVE2=fsg names no row of " + dir +
                              "fw/rawprogram_nand_p4k_b256k.xml: that partition is not backed up, and erase all keeps "
                              "no copy of it";
  ASSERT_TRUE(Click(L"Plat_Qualcomm"));
  ASSERT_TRUE(Click(L"Erase_All_CB"));
  SetPort(kAtPort);
  SetFile(qm::Utf8ToWide(dir + "fw/prog_firehose_nand.mbn").c_str());
  // The question is answered with the warning in view; the output view of an earlier run is gone.
  Post(UM_TOOL_OUTPUT, "an earlier run's line");
  PumpFor(20);
  std::vector<std::wstring> questions;
  std::string shownAtQuestion;
  // The presenter records each question and what the output view shows at that moment, then
  // answers OK.
  SetMessageBoxPresenter([&](const std::wstring& text, const std::wstring&, UINT) {
    questions.push_back(text);
    shownAtQuestion = qm::WideToUtf8(Text(L"DownLoadStatus_ED"));
    return IDOK;
  });
  // Holding the whole-package mode keeps the run busy while the test pumps and reads the view. It
  // is released afterwards.
  g_heldMode = MODE_WHOLE_PACKAGE;
  ASSERT_TRUE(Click(L"DownLoadBt"));
  EXPECT_TRUE(StartedOnce(MODE_WHOLE_PACKAGE));
  PumpFor(50);
  g_heldMode = 0;
  EXPECT_EQ(questions, std::vector<std::wstring>{L"Are you sure to erase all partition before update \uFF1F"});
  // At the question, the view holds only the warning; the earlier run's line is gone.
  EXPECT_EQ(shownAtQuestion, "[warn] " + warning + "\n");
  // The run keeps what was said before it: once in view, once in the log.
  EXPECT_EQ(qm::WideToUtf8(Text(L"DownLoadStatus_ED")), "[warn] " + warning + "\n");
  std::string log;
  ASSERT_TRUE(qm::ReadFile(dir + "WholePKUpdate.log", &log));
  // The text after the log line's bracketed prefix. find equal to rfind means the warning was
  // logged exactly once.
  const std::string logged = "]: [warn] " + warning + "\n";
  EXPECT_NE(log.find(logged), std::string::npos) << log;
  EXPECT_EQ(log.find(logged), log.rfind(logged)) << log;
  fs::current_path(oldDir);
}

// The diff type ticks the NV backup box and unticks erase all. The FOTA run then receives the COM
// number parsed from "(COM3)" and the package path in UTF-8.
TEST_F(MainWindowTest, FotaStartHandsPortNumberAndPathToTheSerialLink) {
  ASSERT_TRUE(Click(L"Plat_Qualcomm"));
  ASSERT_TRUE(Click(L"radio2"));
  EXPECT_TRUE(Selected(L"Backup_CHB"));
  EXPECT_FALSE(Selected(L"Erase_All_CB"));
  SetPort(kAtPort);
  SetFile(kDiffPackage.c_str());
  ASSERT_TRUE(Click(L"DownLoadBt"));
  EXPECT_TRUE(StartedOnce(MODE_FOAT));
  EXPECT_EQ(g_inputs[MODE_FOAT].fotaComNumber, 3);
  EXPECT_EQ(g_inputs[MODE_FOAT].fotaFile, qm::WideToUtf8(kDiffPackage));
  // The FOTA start also locks the port chooser.
  EXPECT_FALSE(Enabled(L"SelectPo"));
}

TEST_F(MainWindowTest, ManualCommandsStartWithoutLockingTheWindow) {
  ASSERT_TRUE(Click(L"Plat_Qualcomm"));
  ASSERT_TRUE(Click(L"Manual_CKB"));
  EXPECT_TRUE(Visible(L"Opt_X_co"));
  EXPECT_TRUE(Enabled(L"BackupBTN"));
  SetPort(kDiagPort);
  SetFile(kProgrammer.c_str());
  // Queues the file the next dialog returns, so the NV browse button fills the NV field without
  // user input.
  ChooseFiles({L"/fw/ZVAK/Time_1_nvbak.zvak"});
  ASSERT_TRUE(Click(L"BrowseNVBTN"));
  EXPECT_EQ(Text(L"NVBkFwFilesEd"), L"/fw/ZVAK/Time_1_nvbak.zvak");

  const struct {
    const wchar_t* button;
    int mode;
  } rows[] = {{L"BackupBTN", MODE_NV_BACKUP}, {L"RestoreBTN", MODE_NV_RESTORE}, {L"SaharaBTN", MODE_SAHARA_RESET}};
  // Each manual command starts its own mode once and leaves the window idle with the manual panel
  // still shown.
  for (const auto& row : rows) {
    ASSERT_TRUE(Click(row.button));
    EXPECT_TRUE(StartedOnce(row.mode)) << row.mode;
    EXPECT_TRUE(LooksIdle());
    EXPECT_TRUE(Visible(L"Opt_Y_co"));
  }
  EXPECT_EQ(g_inputs[MODE_NV_RESTORE].nvFile, L"/fw/ZVAK/Time_1_nvbak.zvak");
  Grab("main_window_manual_nv.png");
  // Tick-named and kept dumps first, then every dump (also those named after the serial number).
  EXPECT_EQ(FileFilters(),
            std::vector<std::wstring>{L"NV Backup Files (*Time*.zvak);;All NV Backup Files (*.zvak)"});
  EXPECT_EQ(FileSuffixes(), std::vector<std::wstring>{L"zvak"});
}

// A held NV backup keeps the module busy. Every other start must then show only the busy box, keep
// the port text, and start nothing.
TEST_F(MainWindowTest, WhileARunHoldsTheModuleEveryStartIsRefusedWithABox) {
  const std::wstring busy = L"Another task is still using the module, please wait until it ends!!!";
  ASSERT_TRUE(Click(L"Plat_Qualcomm"));
  ASSERT_TRUE(Click(L"Manual_CKB"));
  SetPort(kDiagPort);
  SetFile(kProgrammer.c_str());
  Control(L"NVBkFwFilesEd")->SetText(L"/fw/ZVAK/Time_1_nvbak.zvak");
  g_heldMode = MODE_NV_BACKUP;
  // Releases the hold even when an ASSERT ends the test early, so the fake's thread is not left
  // waiting up to 10 s.
  struct LetGo {
    ~LetGo() { g_heldMode = 0; }
  } letGo;
  ASSERT_TRUE(Click(L"BackupBTN"));
  ASSERT_TRUE(StartedOnce(MODE_NV_BACKUP));

  // Every command that starts a run: the manual ones (which do not lock the window), the
  // whole package and, with the diff type and the AT port, FOTA.
  const struct {
    const wchar_t* type;
    const wchar_t* port;
    const wchar_t* file;
    const wchar_t* button;
  } rows[] = {
      {L"radio1", kDiagPort, L"/fw/prog_firehose_nand.mbn", L"BackupBTN"},
      {L"radio1", kDiagPort, L"/fw/prog_firehose_nand.mbn", L"RestoreBTN"},
      {L"radio1", kDiagPort, L"/fw/prog_firehose_nand.mbn", L"SaharaBTN"},
      {L"radio1", kAtPort, L"/fw/prog_firehose_nand.mbn", L"DownLoadBt"},
      {L"radio2", kAtPort, L"/fw/update_diff.zip", L"DownLoadBt"},
  };
  // The type, port and file are set per row. The last row leaves the diff type and the AT port in
  // place for the start after the release.
  for (const auto& row : rows) {
    SCOPED_TRACE(qm::WideToUtf8(row.button) + " " + qm::WideToUtf8(row.type));
    ASSERT_TRUE(Click(row.type));
    SetPort(row.port);
    SetFile(row.file);
    ClearBoxes();
    ASSERT_TRUE(Click(row.button));
    PumpFor(20);
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{busy});
    EXPECT_TRUE(LooksIdle());
    EXPECT_EQ(Text(L"SelectPoName"), row.port);
  }
  // Only the held backup ever started, and only once.
  for (int mode = 1; mode <= 5; ++mode) EXPECT_EQ(g_started[mode], mode == MODE_NV_BACKUP ? 1 : 0) << mode;

  // Once the run has ended, the next start goes ahead.
  g_heldMode = 0;
  // Waits for the released fake to finish before starting FOTA with the real diff package. The
  // type and port carry over from the last row.
  ASSERT_TRUE(Pump([] { return !ComThread_Process::GetInstance()->AnyRunBusy(); }, 5000));
  SetFile(kDiffPackage.c_str());
  ClearBoxes();
  ASSERT_TRUE(Click(L"DownLoadBt"));
  EXPECT_TRUE(StartedOnce(MODE_FOAT));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainWindowTest, FileDialogFiltersFollowPlatformAndType) {
  // Two answers queued, returned in order by the next two file dialogs.
  ChooseFiles({L"/fw/prog_firehose_nand.mbn", L"/fw/update_diff.zip"});
  ASSERT_TRUE(Click(L"Plat_Qualcomm"));
  ASSERT_TRUE(Click(L"BrowseFileBT"));
  EXPECT_EQ(Text(L"SelectFwFilesEd"), L"/fw/prog_firehose_nand.mbn");
  ASSERT_TRUE(Click(L"radio2"));
  // A type change empties the path, so a file chosen for one type is not kept for the other.
  EXPECT_EQ(Text(L"SelectFwFilesEd"), L"") << "a change of type empties the path";
  ASSERT_TRUE(Click(L"BrowseFileBT"));
  EXPECT_EQ(Text(L"SelectFwFilesEd"), L"/fw/update_diff.zip");
  // A chosen platform disables the other one: MediaTek in a fresh window.
  CloseMainWindow();
  OpenMainWindow();
  ChooseFiles({L"/fw/mtk/flash.xml"});
  ASSERT_TRUE(Click(L"Plat_MTK"));
  ASSERT_TRUE(Click(L"BrowseFileBT"));
  EXPECT_EQ(Text(L"SelectFwFilesEd"), L"/fw/mtk/flash.xml");
  // The filters of all three dialogs, recorded across the window's reopening: the programmer for
  // the whole package, the diff zip, and the MediaTek flash XML.
  EXPECT_EQ(FileFilters(), (std::vector<std::wstring>{L"Programmer Files (*firehose*.mbn *firehose*.elf)",
                                                      L"Programmer Files (*diff.zip)", L"Programmer Files (*flash*.xml)"}));
  EXPECT_EQ(FileSuffixes(), (std::vector<std::wstring>{L"mbn", L"zip", L"xml"}));
}

TEST_F(MainWindowTest, MaximiseThenRestoreGivesBackTheExactRectangle) {
  // A position and size away from the defaults, so the restore must give back this exact
  // rectangle.
  Host().MoveWindow(13, 17, 1040, 700);
  PumpFor(20);
  const RECT before = Host().GetWindowRect();
  ASSERT_TRUE(Click(L"maxbtn"));
  PumpFor(20);
  EXPECT_FALSE(Visible(L"maxbtn"));
  EXPECT_TRUE(Visible(L"restorebtn"));
  RECT work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  // The maximised host spans from the origin to the right and bottom of the work area.
  EXPECT_EQ(Host().GetWindowRect(), (RECT{0, 0, work.right, work.bottom}));
  EXPECT_EQ(RectWidth(Frame().GetWindowRect()), work.right) << "the main window fills the host";
  ASSERT_TRUE(Click(L"restorebtn"));
  PumpFor(20);
  EXPECT_EQ(Host().GetWindowRect(), before);
  EXPECT_TRUE(Visible(L"maxbtn"));
  EXPECT_FALSE(Visible(L"restorebtn"));
}

// Posted messages are handled in order, so once the progress posted last shows 42%, every earlier
// message has been handled too.
TEST_F(MainWindowTest, TextProgressAndStatusMessagesReachTheirControls) {
  Post(UM_LOG_TEXT, "first line");
  // With LOG_TEXT_NO_NEWLINE, the two chunks join on one line after "first line\n".
  Post(UM_TOOL_OUTPUT, "chunk ", LOG_TEXT_NO_NEWLINE);
  Post(UM_TOOL_OUTPUT, "joined", LOG_TEXT_NO_NEWLINE);
  // A log message with no text adds nothing, so the view still ends in "chunk joined".
  PostMessage(Frame().GetHWND(), UM_LOG_TEXT, 0, 0);
  Post(UM_STATUS_TEXT, "[Info] Step 3: download");
  PostMessage(Frame().GetHWND(), UM_PROGRESS, 42, 0);
  auto* log = static_cast<CRichEditUI*>(Control(L"DownLoadStatus_ED"));
  ASSERT_TRUE(Pump([&] { return Text(L"Update_progress") == L"42%"; }, 5000));
  EXPECT_EQ(log->GetText(), L"first line\nchunk joined");
  EXPECT_EQ(Text(L"Tips_LB"), L"[Info] Step 3: download");
  EXPECT_EQ(static_cast<CProgressUI*>(Control(L"Update_progress"))->GetValue(), 42);
  // A status message with no text clears the tips label.
  PostMessage(Frame().GetHWND(), UM_STATUS_TEXT, 0, 0);
  ASSERT_TRUE(Pump([&] { return Text(L"Tips_LB").empty(); }, 5000));
}

TEST_F(MainWindowTest, ResultPopupCountsDownAndClosesItselfAfterSixTicks) {
  // Speeds the tick clock so the countdown fits in the 20000 pump. It is set back to 0 afterwards.
  qm::SetClockSpeed(20);
  // Records every text set on the OK button as it is set, so no countdown step is missed between
  // samples.
  const auto seen = RecordTexts(L"notify_okbtn");
  bool grabbed = false;
  std::wstring message;
  bool okDuringCountdownIgnored = false;
  // OK clicked during the countdown must not close the popup.
  WhenOpen(L"NotifyWnd", [&](CWindowWnd* popup) {
    message = uitest::FindControl(popup, L"notify_warnmsg")->GetText();
    uitest::Click(popup, L"notify_okbtn");
    okDuringCountdownIgnored = uitest::FindWindow(L"NotifyWnd") != nullptr;
  });
  // A picture of the popup while it counts (taking it may outlast a tick: the texts are
  // recorded as they are set, not sampled).
  WhileOpen(L"NotifyWnd", [&](CWindowWnd* popup) {
    if (grabbed) return;
    grabbed = true;
    std::filesystem::create_directories(ArtifactsDir());
    uitest::GrabToPng(popup, ArtifactsDir() + "result_popup.png");
  });
  PostMessage(Frame().GetHWND(), UM_UPDATE_SUCCEEDED, 0, 0);
  // Waits until the tips show success, the picture is taken, and the popup has closed itself.
  ASSERT_TRUE(Pump([&] { return Text(L"Tips_LB") == L"Update Succeed!" && grabbed &&
                                !uitest::FindWindow(L"NotifyWnd"); }, 20000));
  qm::SetClockSpeed(0);
  EXPECT_EQ(message, L"Update SUCCESS!!!");
  EXPECT_TRUE(okDuringCountdownIgnored);
  // The skin's "OK", the countdown from the start and five ticks, "OK" at the sixth.
  EXPECT_EQ(*seen, (std::vector<std::wstring>{L"OK", L"5(s)", L"4(s)", L"3(s)", L"2(s)", L"1(s)", L"OK"}));
}

TEST_F(MainWindowTest, RebootResultsColourTheStatusAndClearTheChoices) {
  ASSERT_TRUE(Click(L"Plat_Qualcomm"));
  SetPort(kAtPort);
  SetFile(L"/fw/prog_firehose_nand.mbn");
  WhenOpen(L"NotifyWnd", [](CWindowWnd* popup) { uitest::Click(popup, L"notify_closebtn"); });
  // WPARAM 1 reports a successful reboot. The result sets the tips text and colour and empties the
  // port and file fields. MediaTek stays disabled because Qualcomm was chosen.
  PostMessage(Frame().GetHWND(), UM_UPDATE_SUCCEEDED_REBOOT, 1, 0);
  ASSERT_TRUE(Pump([&] { return Text(L"Tips_LB") == L"Update Succeed! Reboot Succeed!"; }, 10000));
  auto* tips = static_cast<CLabelUI*>(Control(L"Tips_LB"));
  // Colours are compared as the ARGB values the label holds.
  EXPECT_EQ(tips->GetTextColor(), 0xFF66FF55u);
  EXPECT_EQ(Text(L"SelectPoName"), L"");
  EXPECT_EQ(Text(L"SelectFwFilesEd"), L"");
  EXPECT_FALSE(Enabled(L"Plat_MTK"));
  ASSERT_TRUE(Pump([&] { return !uitest::FindWindow(L"NotifyWnd"); }, 10000));

  std::wstring failureText;
  WhenOpen(L"NotifyWnd", [&](CWindowWnd* popup) {
    failureText = uitest::FindControl(popup, L"notify_warnmsg")->GetText();
    uitest::Click(popup, L"notify_closebtn");
  });
  // The failure result sets a different colour, and its popup says "Update FAIL!!!".
  PostMessage(Frame().GetHWND(), UM_UPDATE_FAILED_RETRY, 0, 0);
  ASSERT_TRUE(Pump([&] { return Text(L"Tips_LB") == L"Update Failed! Reboot The Device And Retry!"; }, 10000));
  EXPECT_EQ(tips->GetTextColor(), 0xFFEE2200u);
  ASSERT_TRUE(Pump([&] { return !uitest::FindWindow(L"NotifyWnd"); }, 10000));
  EXPECT_EQ(failureText, L"Update FAIL!!!");
}

TEST_F(MainWindowTest, EscapeAndEnterNeverCloseTheWindow) {
  // Both keys are sent to the main window and to the host. Neither may close the dialog or raise a
  // box.
  ASSERT_TRUE(uitest::PressKey(&Frame(), VK_ESCAPE));
  ASSERT_TRUE(uitest::PressKey(&Host(), VK_ESCAPE));
  ASSERT_TRUE(uitest::PressKey(&Frame(), VK_RETURN));
  ASSERT_TRUE(uitest::PressKey(&Host(), VK_RETURN));
  PumpFor(50);
  EXPECT_FALSE(m_dialog->IsClosed());
  EXPECT_TRUE(Host().IsVisibleOnScreen());
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheLoadersStillRunning) {
  std::vector<std::unique_ptr<qm::Process>> loaders;
  // One more loader than there are slots. SendMessage is handled synchronously, so each is
  // recorded before the next starts.
  for (int i = 0; i < CHILD_PROCESS_SLOTS + 1; ++i) {
    loaders.push_back(qm::Process::Start({"/bin/sleep", "30"}));
    ASSERT_TRUE(loaders.back());
    SendMessage(Frame().GetHWND(), UM_CHILD_STARTED, reinterpret_cast<WPARAM>(loaders.back().get()), 0);
  }
  // One that ended is forgotten and not touched at close.
  SendMessage(Frame().GetHWND(), UM_CHILD_ENDED, reinterpret_cast<WPARAM>(loaders[0].get()), 0);
  ASSERT_TRUE(Click(L"closebtn"));
  EXPECT_TRUE(m_dialog->IsClosed());
  // The loaders are checked only after the window has been torn down.
  CloseMainWindow();
  EXPECT_TRUE(loaders[0]->Running()) << "ended before the close: not recorded any more";
  // Every recorded loader is ended at close. The one beyond the slots was never recorded, so it
  // keeps running.
  for (int i = 1; i < CHILD_PROCESS_SLOTS; ++i) EXPECT_FALSE(loaders[i]->Running()) << i;
  EXPECT_TRUE(loaders[CHILD_PROCESS_SLOTS]->Running()) << "a 21st program is not recorded";
}

}  // namespace
