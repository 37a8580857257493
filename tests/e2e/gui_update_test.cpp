// The real windows against the simulated module and the stand-in loaders, driven by
// synthetic clicks: port chooser, scripted file dialog, a whole-package and a FOTA
// update with their status, log, progress and result popup, the manual NV commands,
// a click handled during a download, and closing the window while a loader runs.
#include "ui/tests/support/UiFixture.h"

#include "device/ComThreadProcess.h"
#include "device/Messages.h"
#include "device/SharedTypes.h"
#include "engine/EngineWorkflows.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Process.h"
#include "platform/core/Text.h"
#include "tests/e2e/support/Modsim.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>

using namespace DuiLib;
namespace fs = std::filesystem;

namespace {

const std::wstring kAtPort = L"USB AT Port [ttyUSB2] (COM3)";
const std::wstring kDiagPort = L"USB Diagnostics Port [ttyUSB0] (COM1)";
constexpr int kRunLimitMs = 240000;
// Pauses run far faster on their own speed; these leave the module's replies room on a
// busy machine.
constexpr double kClockSpeed = 20;
constexpr double kFotaClockSpeed = 10;

std::vector<std::string> WholePackageArgs() {
  return {"--sn", "8640", "--imei", "866000111222333", "--reboot-ms", "1500"};
}

class GuiUpdateTest : public UiFixture {
protected:
  void SetUp() override {
    UiFixture::SetUp();
    if (HasFatalFailure()) return;
    RegisterEngineWorkflows();
    m_dir = qmtest::MakeTempDir("qm-gui-e2e");
    fs::create_directories(m_dir / "work");
    fs::copy(std::string(std::getenv("QM_SOURCE_DIR")) + "/tests/fixtures/firmware", m_dir / "fw",
             fs::copy_options::recursive);
    m_oldDir = fs::current_path();
    fs::current_path(m_dir / "work");  // generated files and the whole-package log land here
  }
  void TearDown() override {
    WaitAllSlotsFree();
    UiFixture::TearDown();
    link->m_Port.ClosePort();
    fs::current_path(m_oldDir);
    fs::remove_all(m_dir);
  }

  // Modsim is up: the window opened after this records the ports that arrive.
  void Started(const Modsim& sim) {
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    ASSERT_TRUE(sim.WaitForPort(3));
  }

  std::wstring Programmer() const { return qm::Utf8ToWide((m_dir / "fw/prog_firehose_nand.mbn").string()); }

  bool SlotBusy(int mode) { return link->IsBusy(mode); }
  void WaitAllSlotsFree() {
    for (int mode = 1; mode <= 5; ++mode) Pump([&] { return !SlotBusy(mode); }, kRunLimitMs);
  }

  // Records the popup's countdown texts as they are set and lets it close itself.
  void WatchPopup() { m_countdown = RecordTexts(L"notify_okbtn"); }

  // The OK button's texts: the skin's "OK", the countdown, "OK" at the last tick.
  std::vector<std::wstring> Countdown() const { return *m_countdown; }

  // Runs the event loop until the task's result reached the window and its popup closed;
  // records every progress value shown meanwhile.
  void RunToResult(int mode) {
    auto* progress = static_cast<CProgressUI*>(Control(L"Update_progress"));
    ASSERT_TRUE(Pump(
        [&] {
          const int value = progress->GetValue();
          if (m_progress.empty() || m_progress.back() != value) m_progress.push_back(value);
          return !SlotBusy(mode) && Enabled(L"DownLoadBt") && !m_countdown->empty() && !uitest::FindWindow(L"NotifyWnd");
        },
        kRunLimitMs));
  }

  ComThread_Process* link = ComThread_Process::GetInstance();
  fs::path m_dir;
  fs::path m_oldDir;
  std::vector<int> m_progress;
  std::shared_ptr<std::vector<std::wstring>> m_countdown;
};

const std::vector<std::wstring> kCountdown = {L"OK", L"5(s)", L"4(s)", L"3(s)", L"2(s)", L"1(s)", L"OK"};

TEST_F(GuiUpdateTest, WholePackageUpdateThroughTheWindow) {
  Modsim sim(WholePackageArgs(), kClockSpeed);
  Started(sim);
  OpenMainWindow();
  EXPECT_TRUE(Selected(L"Plat_Qualcomm")) << "the attached module's platform is preselected";
  EXPECT_FALSE(Enabled(L"Plat_MTK"));

  ASSERT_TRUE(ChoosePort(L"AT Port", /*byDoubleClick=*/false));
  EXPECT_EQ(Text(L"SelectPoName"), kAtPort);
  EXPECT_EQ(Frame().m_nPortType, PORT_TYPE_AT);
  ChooseFiles({Programmer()});
  ASSERT_TRUE(Click(L"BrowseFileBT"));
  EXPECT_EQ(Text(L"SelectFwFilesEd"), Programmer());
  EXPECT_EQ(FileFilters(), std::vector<std::wstring>{L"Programmer Files (*firehose*.mbn *firehose*.elf)"});

  WatchPopup();
  ASSERT_TRUE(Click(L"DownLoadBt"));
  EXPECT_TRUE(SlotBusy(MODE_WHOLE_PACKAGE));
  EXPECT_FALSE(Enabled(L"DownLoadBt"));
  EXPECT_FALSE(MouseOn(L"radio1"));

  // The window keeps handling input during the download: a click posted through the
  // event loop while the loader programs the partitions is handled at once.
  ASSERT_TRUE(Pump([&] { return static_cast<CProgressUI*>(Control(L"Update_progress"))->GetValue() > 0; },
                   kRunLimitMs));
  ASSERT_TRUE(SlotBusy(MODE_WHOLE_PACKAGE));
  bool clicked = false;
  uitest::RunLater([&] { clicked = uitest::Click(&Frame(), L"maxbtn"); });
  ASSERT_TRUE(Pump([&] { return clicked && Visible(L"restorebtn"); }, 5000));
  EXPECT_TRUE(SlotBusy(MODE_WHOLE_PACKAGE)) << "handled while the update still ran";
  ASSERT_TRUE(Click(L"restorebtn"));

  RunToResult(MODE_WHOLE_PACKAGE);
  EXPECT_EQ(Text(L"Tips_LB"), L"Update Succeed! Reboot Succeed!");
  EXPECT_EQ(Countdown(), kCountdown);
  EXPECT_EQ(m_progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(m_progress.begin(), m_progress.end()));
  EXPECT_GE(m_progress.size(), 4u) << "percentages shown along the way";
  const std::wstring log = Control(L"DownLoadStatus_ED")->GetText();
  EXPECT_NE(log.find(L"Downloading, please wait..."), std::wstring::npos) << qm::WideToUtf8(log);
  EXPECT_EQ(Text(L"SelectPoName"), L"") << "the port is chosen again for the next task";
  EXPECT_TRUE(LooksIdle());
  for (int slot = 0; slot < CHILD_PROCESS_SLOTS; ++slot) EXPECT_EQ(Frame().m_childProcs[slot], nullptr);
  EXPECT_NE(sim.Journal().find("qdloader: active partition 0"), std::string::npos);
  Grab("main_window_after_update.png");
}

TEST_F(GuiUpdateTest, FotaUpdateThroughTheWindow) {
  Modsim sim({"--version", "QM100_FW_V01.00.00", "--new-version", "QM100_FW_V02.00.00", "--reboot-ms", "15000"}, kFotaClockSpeed);
  Started(sim);
  std::string package(70000, '\0');
  std::mt19937 rng(7);
  for (auto& c : package) c = static_cast<char>(rng() & 0xFF);
  const std::string path = (m_dir / "update_diff.zip").string();
  std::ofstream(path, std::ios::binary) << package;

  OpenMainWindow();
  ASSERT_TRUE(Click(L"radio2"));
  ASSERT_TRUE(ChoosePort(L"AT Port", /*byDoubleClick=*/true));
  EXPECT_EQ(Text(L"SelectPoName"), kAtPort);
  ChooseFiles({qm::Utf8ToWide(path)});
  ASSERT_TRUE(Click(L"BrowseFileBT"));
  EXPECT_EQ(FileFilters(), std::vector<std::wstring>{L"Programmer Files (*diff.zip)"});

  WatchPopup();
  ASSERT_TRUE(Click(L"DownLoadBt"));
  EXPECT_FALSE(Enabled(L"SelectPo"));
  RunToResult(MODE_FOAT);
  EXPECT_EQ(Text(L"Tips_LB"), L"Update Succeed!");
  EXPECT_EQ(Countdown(), kCountdown);
  EXPECT_EQ(m_progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(m_progress.begin(), m_progress.end()));
  EXPECT_NE(sim.Journal().find("fota MD5 check accepted"), std::string::npos);
}

// The window's erase-all backs up the NV partitions and writes them back, as the console's does.
TEST_F(GuiUpdateTest, EraseAllThroughTheWindowKeepsTheNvPartitions) {
  Modsim sim(WholePackageArgs(), kClockSpeed);
  Started(sim);
  const std::string partitions = sim.StateDir() + "partitions/";
  std::string efs2, fsg;
  ASSERT_TRUE(qm::ReadFile(partitions + "efs2.bin", &efs2) && !efs2.empty());
  ASSERT_TRUE(qm::ReadFile(partitions + "fsg.bin", &fsg) && !fsg.empty());
  OpenMainWindow();
  ASSERT_TRUE(ChoosePort(L"AT Port", /*byDoubleClick=*/false));
  // Choosing the whole package again selects erase-all and clears the hidden backup box.
  ASSERT_TRUE(Click(L"radio2"));
  ASSERT_TRUE(Click(L"radio1"));
  ASSERT_TRUE(Selected(L"Erase_All_CB"));
  EXPECT_FALSE(Selected(L"Backup_CHB"));
  ChooseFiles({Programmer()});
  ASSERT_TRUE(Click(L"BrowseFileBT"));
  AnswerBoxesWith(IDOK);

  WatchPopup();
  ASSERT_TRUE(Click(L"DownLoadBt"));
  RunToResult(MODE_WHOLE_PACKAGE);
  EXPECT_EQ(Text(L"Tips_LB"), L"Update Succeed! Reboot Succeed!");
  const std::string journal = sim.Journal();
  const std::size_t erase = journal.find("qdloader: erase all");
  ASSERT_NE(erase, std::string::npos) << journal;
  EXPECT_LT(journal.find("qdloader: read efs2"), erase) << journal;
  EXPECT_LT(journal.find("qdloader: read fsg"), erase) << journal;
  EXPECT_NE(journal.find("qdloader: program efs2", erase), std::string::npos) << journal;
  EXPECT_NE(journal.find("qdloader: program fsg", erase), std::string::npos) << journal;
  std::string efs2After, fsgAfter;
  ASSERT_TRUE(qm::ReadFile(partitions + "efs2.bin", &efs2After));
  ASSERT_TRUE(qm::ReadFile(partitions + "fsg.bin", &fsgAfter));
  EXPECT_EQ(efs2After, efs2);
  EXPECT_EQ(fsgAfter, fsg);
}

// Occurrences of `text` in the simulator's journal.
int JournalCount(const Modsim& sim, const std::string& text) {
  const std::string journal = sim.Journal();
  int n = 0;
  for (std::size_t at = journal.find(text); at != std::string::npos; at = journal.find(text, at + 1)) ++n;
  return n;
}

TEST_F(GuiUpdateTest, ManualNvCommandsRunBesideAnIdleWindow) {
  Modsim sim(WholePackageArgs(), kClockSpeed);
  Started(sim);
  OpenMainWindow();
  ASSERT_TRUE(ChoosePort(L"Diagnostics", /*byDoubleClick=*/false));
  EXPECT_EQ(Frame().m_nPortType, PORT_TYPE_DIAGNOSTICS);
  ChooseFiles({Programmer()});
  ASSERT_TRUE(Click(L"BrowseFileBT"));
  ASSERT_TRUE(Click(L"Manual_CKB"));

  // Runs one manual command from its button: the window stays usable meanwhile.
  auto run = [&](const wchar_t* button, int mode, const std::wstring& status) {
    SCOPED_TRACE(qm::WideToUtf8(button));
    const int normalBefore = JournalCount(sim, "ports up: normal mode");
    ASSERT_TRUE(Click(button));
    EXPECT_TRUE(SlotBusy(mode));
    EXPECT_TRUE(LooksIdle()) << "the manual commands do not lock the window";
    EXPECT_TRUE(Enabled(L"BackupBTN"));
    ASSERT_TRUE(Pump([&] { return !SlotBusy(mode); }, kRunLimitMs));
    ASSERT_TRUE(Pump([&] { return Text(L"Tips_LB") == status; }, 5000)) << qm::WideToUtf8(Text(L"Tips_LB"));
    // The module is back in its normal mode before the next command.
    ASSERT_TRUE(Pump([&] { return JournalCount(sim, "ports up: normal mode") > normalBefore; }, kRunLimitMs));
    ASSERT_TRUE(sim.WaitForPort(1));
  };
  run(L"BackupBTN", MODE_NV_BACKUP, L"Manual backup NV success!!!");

  std::wstring efs2Dump;
  for (const auto& entry : fs::directory_iterator(m_dir / "work/ZVAK")) {
    if (entry.path().filename().string().find("efs2") != std::string::npos) efs2Dump = qm::Utf8ToWide(entry.path());
  }
  ASSERT_FALSE(efs2Dump.empty());
  ChooseFiles({efs2Dump});
  ASSERT_TRUE(Click(L"BrowseNVBTN"));
  EXPECT_EQ(Text(L"NVBkFwFilesEd"), efs2Dump);
  run(L"RestoreBTN", MODE_NV_RESTORE, L"Manual restore NV success!!!");
  EXPECT_NE(sim.Journal().find("qdloader: program efs2"), std::string::npos);

  ASSERT_TRUE(Click(L"SaharaBTN"));
  EXPECT_TRUE(LooksIdle());
  ASSERT_TRUE(Pump([&] { return !SlotBusy(MODE_SAHARA_RESET); }, kRunLimitMs));
  EXPECT_FALSE(Text(L"Tips_LB").empty()) << "the reset reported through the status line";
}

// The manual NV backup checks what its run writes before any port is opened: with ZVAK a
// file in the working folder a box names it and the module is never switched.
TEST_F(GuiUpdateTest, ManualNvBackupThatCouldNotWriteItsDumpsSwitchesNothing) {
  Modsim sim(WholePackageArgs(), kClockSpeed);
  Started(sim);
  std::ofstream((m_dir / "work/ZVAK").string()) << "x";
  OpenMainWindow();
  ASSERT_TRUE(ChoosePort(L"Diagnostics", /*byDoubleClick=*/false));
  ChooseFiles({Programmer()});
  ASSERT_TRUE(Click(L"BrowseFileBT"));
  ASSERT_TRUE(Click(L"Manual_CKB"));
  ClearBoxes();

  ASSERT_TRUE(Click(L"BackupBTN"));
  PumpFor(200);

  EXPECT_EQ(Boxes(), std::vector<std::wstring>{qm::Utf8ToWide((m_dir / "work/ZVAK").string()) +
                                               L" is a file, not a folder: the NV backup writes its dumps into the "
                                               L"folder ZVAK/ of the working folder"});
  EXPECT_FALSE(SlotBusy(MODE_NV_BACKUP));
  EXPECT_TRUE(LooksIdle());
  EXPECT_EQ(sim.Journal().find("download"), std::string::npos) << sim.Journal();
  EXPECT_TRUE(sim.WaitForPort(1)) << "the Diagnostics port is still there";
}

// The Diagnostics port goes away in the switch, as it must. Nobody presses OK on the
// serial port kit's box about it: the box stays up (the window keeps handling events, as
// a modal box does) and the command runs on to its end meanwhile.
TEST_F(GuiUpdateTest, ASwitchThroughTheDiagnosticsPortWaitsForNoBox) {
  constexpr int kBoxUpLimitMs = 90000;
  Modsim sim(WholePackageArgs(), kClockSpeed);
  Started(sim);
  OpenMainWindow();
  ASSERT_TRUE(ChoosePort(L"Diagnostics", /*byDoubleClick=*/false));
  ChooseFiles({Programmer()});
  ASSERT_TRUE(Click(L"BrowseFileBT"));
  ASSERT_TRUE(Click(L"Manual_CKB"));
  int portBoxes = 0;
  bool endedWhileUp = false;
  SetMessageBoxPresenter([&](const std::wstring&, const std::wstring& title, UINT type) {
    if (title != L"COM ReadFile Error") return qm::DefaultAnswer(type);
    ++portBoxes;
    endedWhileUp = Pump([&] { return !SlotBusy(MODE_NV_BACKUP); }, kBoxUpLimitMs);
    return IDOK;
  });
  ASSERT_TRUE(Click(L"BackupBTN"));
  ASSERT_TRUE(Pump([&] { return !SlotBusy(MODE_NV_BACKUP); }, kRunLimitMs));
  EXPECT_EQ(portBoxes, 1);
  EXPECT_TRUE(endedWhileUp);
  ASSERT_TRUE(Pump([&] { return Text(L"Tips_LB") == L"Manual backup NV success!!!"; }, 5000))
      << qm::WideToUtf8(Text(L"Tips_LB"));
}

TEST_F(GuiUpdateTest, AWorkflowsMessageBoxIsShownByTheWindowThread) {
  Modsim sim(WholePackageArgs(), kClockSpeed);
  Started(sim);
  const std::string path = (m_dir / "update_diff.zip").string();
  std::ofstream(path, std::ios::binary) << std::string(100, 'x');
  OpenMainWindow();
  ASSERT_TRUE(Click(L"radio2"));
  // A port that is not there: the FOTA worker cannot open it and asks the user.
  Control(L"SelectPoName")->SetText(L"USB AT Port [ttyUSB8] (COM9)");
  ChooseFiles({qm::Utf8ToWide(path)});
  ASSERT_TRUE(Click(L"BrowseFileBT"));
  WatchPopup();
  ASSERT_TRUE(Click(L"DownLoadBt"));
  RunToResult(MODE_FOAT);
  // The serial port kit names the port first, then the workflow's own box.
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), L"Serial port open failed!");
  EXPECT_TRUE(BoxesOnGuiThread());
  EXPECT_EQ(Text(L"Tips_LB"), L"Update Failed!");
  EXPECT_TRUE(LooksIdle());
}

TEST_F(GuiUpdateTest, ClosingTheWindowWhileALoaderRunsEndsTheLoader) {
  // The module answers the first partition and none after it, so the loader is still
  // running when the window closes, however fast it got there.
  std::vector<std::string> args = WholePackageArgs();
  args.insert(args.end(), {"--fault", "loader-stall"});
  Modsim sim(args, kClockSpeed);
  Started(sim);
  OpenMainWindow();
  ASSERT_TRUE(ChoosePort(L"AT Port", /*byDoubleClick=*/false));
  ChooseFiles({Programmer()});
  ASSERT_TRUE(Click(L"BrowseFileBT"));
  ASSERT_TRUE(Click(L"DownLoadBt"));
  // The partition download's loader runs (it reports percentages).
  ASSERT_TRUE(Pump([&] {
    return Frame().m_childProcs[0] != nullptr && static_cast<CProgressUI*>(Control(L"Update_progress"))->GetValue() > 0;
  }, kRunLimitMs));
  const int pid = Frame().m_childProcs[0]->Pid();
  ASSERT_TRUE(Frame().m_childProcs[0]->Running());

  ASSERT_TRUE(Click(L"closebtn"));
  EXPECT_TRUE(m_dialog->IsClosed());
  CloseMainWindow();
  // Ended and reaped at once.
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid))) << pid;
}

}  // namespace
