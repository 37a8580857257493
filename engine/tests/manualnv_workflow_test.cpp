// The workflows of modes 3, 4 and 5 without a module: the roads that end early, the
// QDLoader road against a device tree that shows a QDLoader port, and scripted loaders.
#include "device/ComThreadProcess.h"
#include "device/SharedTypes.h"
#include "engine/EngineWorkflows.h"
#include "engine/ManualNv.h"
#include "engine/tests/manualnv_support.h"
#include "platform/core/Text.h"
#include "tests/support/WorkflowRuns.h"
#include "settings/ConfigUpdater.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace manualnv_test {
namespace {

// The three failure banners differ in spacing: the mode 5 banner has no space before its number
// and two before the closing stars. The log checks match them exactly, so each must stay character
// for character as written.
const char* const kFailBanner3 = "************ WholePackageUpdate 3 FAILED ************";
const char* const kFailBanner4 = "************ WholePackageUpdate 4 FAILED ************";
const char* const kFailBanner5 = "************ WholePackageUpdate5 FAILED  ************";
// Every failing mode 5 run in these tests ends its status lines with this text.
const char* const kSaharaFail = "[SAHARA RESET]: Reset fail!!! Please check module or restart module!";
// The bracketed tty is the one ShowQdloaderPort places under the device tree. Without that tree, a
// run on this port waits out all its tries, as the 150-try test shows.
const std::string kQdlPort = "QDLoader 9008 [ttyUSB0] (COM1)";
// The tests look for this hint both in the output view and in the log. Modes 3 and 4 must show it
// before their failure banner, and mode 5 must never show it.
const char* const kMayBeInDownloadMode =
    "The module may be in download mode: the Sahara reset, or an update through its QDLoader port, brings it back";

// Start fills one RunRecord per run from the window's records, keeping status lines, output lines
// and retry messages in their order of arrival.
struct RunRecord {
  std::vector<std::string> status;
  std::vector<std::string> output;  // the output view's lines
  std::vector<qm::RecordingWindow::Record> retry;
  bool retryBeforeLastStatus = true;
  // started holds StartWorkflow's answer; cleared tells whether the mode's slot was emptied once
  // the run ended.
  bool started = false;
  bool cleared = false;
};

// On top of the base fixture, ManualWorkflowTest adds the engine's workflows, a device root inside
// the temp folder, and one NV setting.
class ManualWorkflowTest : public ManualNvTest {
protected:
  void SetUp() override {
    ManualNvTest::SetUp();
    // Workflows are registered before any Start. QUENMARK_DEVICE_ROOT then points at the temp
    // folder's root, where ShowQdloaderPort builds its tree and root/dev holds the port nodes.
    RegisterEngineWorkflows();
    ::setenv("QUENMARK_DEVICE_ROOT", (m_dir / "root").c_str(), 1);
    fs::create_directories(m_dir / "root/dev");
    // efs2 names a row of the fixture's rawprogram list; the read-list checks below expect
    // label="efs2".
    settings->m_NVRESERVE1 = L"efs2";
  }
  void TearDown() override {
    // Both settings live on the instance returned by GetInstance, which outlives each test. They
    // are cleared here so a value set by one test does not reach the next.
    settings->m_NVRESERVE1.clear();
    settings->m_NVRESERVE2.clear();
    ::unsetenv("QUENMARK_DEVICE_ROOT");
    // The base TearDown runs last: it restores the working folder and removes the temp folder,
    // device root included.
    ManualNvTest::TearDown();
  }

  // A supported module in download mode: one QDLoader interface with ttyUSB0 (COM1).
  void ShowQdloaderPort() {
    // The device folder holds vendor and product id files. Its interface folder, 1-1:1.0, holds
    // ttyUSB0 and the interface number 00.
    const fs::path device = m_dir / "root/sys/bus/usb/devices/1-1";
    fs::create_directories(device);
    std::ofstream(device / "idVendor") << "05c6\n";
    std::ofstream(device / "idProduct") << "9008\n";
    fs::create_directories(m_dir / "root/sys/bus/usb/devices/1-1:1.0/ttyUSB0");
    std::ofstream(m_dir / "root/sys/bus/usb/devices/1-1:1.0/bInterfaceNumber") << "00\n";
    // The empty file under root/dev is the port node. The sequence test expects its full path
    // after -p in the first loader call.
    std::ofstream(m_dir / "root/dev/ttyUSB0") << "";  // a port counts once its node is there
  }

  // A dump that a restore takes: as large as its row asks.
  std::string GoodDump() const {
    // The dump holds 4096 bytes, the same size the loader writes for a fixture NV row. Each call
    // rewrites the same file, so cases in a loop share one dump.
    const fs::path dump = m_dir / "work/ZVAK/Time5_efs2_nvbak.zvak";
    fs::create_directories(dump.parent_path());
    std::ofstream(dump, std::ios::binary) << std::string(4096, 'e');
    return dump.string();
  }

  // The inputs of a manual run as the main window gathers them.
  RunInputs ManualInputs(const std::string& port, const std::string& nvFile) const {
    // Only the port, programmer, NV file and platform are set; every other field keeps its
    // RunInputs default.
    RunInputs inputs;
    inputs.portName = AnsiToWide(port);
    inputs.fwFile = AnsiToWide(Programmer());
    inputs.nvFile = AnsiToWide(nvFile);
    inputs.platform = PLAT_QUALCOMM;
    return inputs;
  }

  // Starts `mode` as the main window would and waits for its end.
  RunRecord Start(int mode, const std::string& port, const std::string& nvFile = "") {
    // The window is cleared so that records from an earlier case in a loop do not mix into this
    // run.
    window.Clear();
    RunRecord run;
    // A run that fails at once may have ended before StartWorkflow returns: its answer,
    // not the slot, tells that it started.
    run.started = link->StartWorkflow(
        qmtest::WindowRun(ManualInputs(port, nvFile), window.Handle(), LogTarget::WholePackage), mode);
    EXPECT_TRUE(run.started) << "mode " << mode;
    // IsBusy is polled every 5 ms for at most 60 s. The 150-try wait takes about 30 s, so the
    // bound sits well above it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (link->IsBusy(mode) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Waiting for one 0xFFFF message, which these tests never post, works as a 100 ms pause, so
    // messages still in flight get recorded.
    window.WaitFor(0xFFFF, 1, 100);
    const ThreadSlot& slot = link->Slot(mode);
    // The slot is emptied.
    run.cleared = !link->IsBusy(mode) && slot.threadId == 0 && slot.hThread == 0;
    // Both indexes start at 0. A run with no retry message therefore gets lastRetry 0, and
    // retryBeforeLastStatus stays true.
    std::size_t lastStatus = 0, lastRetry = 0;
    const auto records = window.Records();
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (records[i].message == UM_STATUS_TEXT) run.status.push_back(records[i].text), lastStatus = i;
      if (records[i].message == UM_TOOL_OUTPUT) run.output.push_back(records[i].text);
      if (records[i].message == UM_UPDATE_FAILED_RETRY) run.retry.push_back(records[i]), lastRetry = i;
    }
    // Example: records status, retry, status give lastRetry 1 and lastStatus 2, so the result is
    // true. A retry posted after the final status line makes it false.
    run.retryBeforeLastStatus = lastRetry <= lastStatus;
    return run;
  }

  // Both pointers refer to process-wide instances, so state set on them by one test stays until
  // something resets it.
  CConfigUpdater* settings = CConfigUpdater::GetInstance();
  ComThread_Process* link = ComThread_Process::GetInstance();
};

// None of these ports reaches a loader, and calls.txt stays empty. Ports without a bracketed tty,
// without a COM name, or with a COM name that has no node all fail before any switch.
TEST_F(ManualWorkflowTest, UnusablePortsEndInTheFailureTail) {
  struct Case {
    int mode;
    const char* port;
    std::vector<std::string> status;
    bool retry;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {3, "USB AT Port [ttyUSB2] (COM3)", {"Manual backup NV fail!!!"}, false, kFailBanner3},
      {3, "USB Diagnostics AT Port (COM1)", {"Manual backup NV fail!!!"}, false, kFailBanner3},
      {4, "USB Modem [ttyUSB3] (COM4)", {MANUAL_RESTORE_FAILED_TEXT}, false, kFailBanner4},
      {3, "COM7", {"Manual backup NV fail!!!"}, false, kFailBanner3},
      {5, "", {kSaharaFail}, false, kFailBanner5},
      {3, "USB Diagnostics Port [ttyUSB0]", {"Retrieving port...", "Manual backup NV fail!!!"}, true,
       "Retrieve port failed！"},
      {4, "USB Diagnostics Port [ttyUSB0]", {"Retrieving port...", MANUAL_RESTORE_FAILED_TEXT}, true,
       "Retrieve port failed！"},
      {5, "USB Diagnostics Port [ttyUSB0]", {"[SAHARA RESET]: Retrieving port...", kSaharaFail}, false,
       "[SAHARA RESET]: Retrieve port failed！"},
      // COM1 has no device node here, so it cannot be opened.
      {3, "USB Diagnostics Port [ttyUSB0] (COM1)", {"Retrieving port...", "Manual backup NV fail!!!"}, true,
       "Connect_Po Failed！"},
      {5, "USB Diagnostics Port [ttyUSB0] (COM1)", {"[SAHARA RESET]: Retrieving port...", kSaharaFail}, false,
       "[SAHARA RESET]: Connect_Po Failed！"},
      {5, "USB AT Port [ttyUSB2]",
       {"[SAHARA RESET]: Waiting, check and get AT port informations...", "[SAHARA RESET]: Get COM port fail...",
        kSaharaFail},
       false, kFailBanner5},
      {5, "USB AT Port [ttyUSB2] (COM3)",
       {"[SAHARA RESET]: Waiting, check and get AT port informations...",
        "[SAHARA RESET]: Waiting, connecting the AT port...", "[SAHARA RESET]: Connect AT port fail...", kSaharaFail},
       false, kFailBanner5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.port);
    // The log is removed per case so that Has looks only at this run's log; removing a file that
    // is not there just returns false.
    fs::remove("WholePKUpdate.log");
    RunRecord run = Start(c.mode, c.port, GoodDump());
    EXPECT_EQ(run.status, c.status);
    // This is an ASSERT so that retry[0] is read only when a retry message exists.
    ASSERT_EQ(run.retry.size(), c.retry ? 1u : 0u);
    if (c.retry) {
      // Every expected retry message carries zero in both wParam and lParam.
      EXPECT_EQ(run.retry[0].wParam, 0u);
      EXPECT_EQ(run.retry[0].lParam, 0);
      EXPECT_TRUE(run.retryBeforeLastStatus);
    }
    EXPECT_TRUE(run.cleared);
    const std::string log = Log();
    const std::string banner = "************* WholePackageUpdate " + std::to_string(c.mode) + " *************";
    // Each run's log must hold a line of 48 stars ended by a newline, as well as the mode's
    // banner.
    EXPECT_TRUE(Has(log, std::string(48, '*') + "\n")) << log;
    EXPECT_TRUE(Has(log, banner)) << log;
    EXPECT_TRUE(Has(log, c.logged)) << log;
    // The logged texts contain fullwidth exclamation marks. The round trip through wide text
    // returns the same bytes only when the log is valid UTF-8.
    EXPECT_EQ(qm::WideToUtf8(qm::Utf8ToWide(log)), log) << "the log is not valid UTF-8";
    EXPECT_TRUE(Has(log, c.mode == 3 ? kFailBanner3 : c.mode == 4 ? kFailBanner4 : kFailBanner5)) << log;
  }
  // This is checked once, after all cases, so no port in the table may have launched either
  // loader.
  EXPECT_TRUE(Calls().empty());
}

// 150 tries at 200 ms each come to 30000 ms. The run must take at least that long and less than
// 31000 ms.
TEST_F(ManualWorkflowTest, WithoutAQdloaderPortTheWaitGivesUpAfter150Tries) {
  const DWORD start = GetTickCount();
  RunRecord run = Start(3, kQdlPort);
  const DWORD waited = GetTickCount() - start;
  EXPECT_EQ(run.status, (std::vector<std::string>{"Switching, please wait a moment...",
                                                  "Switch fail! Please check the port...", "Manual backup NV fail!!!"}));
  EXPECT_GE(waited, 150u * 200u);
  EXPECT_LT(waited, 150u * 200u + 1000u);
  EXPECT_TRUE(run.retry.empty());
  EXPECT_TRUE(Calls().empty());
  // Without a QDLoader port the run made no switch of its own, so the download-mode hint must not
  // appear.
  EXPECT_FALSE(Has(Log(), kMayBeInDownloadMode));  // no QDLoader port, no switch of its own
}

// Without any NV setting the backup asks before the module is touched: No ends it as a
// success without a switch, Yes runs the sequence, which does not ask again.
TEST_F(ManualWorkflowTest, WithoutBackupSectionsTheBackupAsksBeforeTheSwitch) {
  // The port is shown so that the Yes case can switch and run its three loader calls.
  ShowQdloaderPort();
  // With NVRESERVE1 cleared, and NVRESERVE2 left empty by TearDown, no NV setting remains.
  settings->m_NVRESERVE1.clear();
  // The handler records text, caption and box type joined by |, so the expected question has that
  // same form.
  const std::string question = "No backup sections in ATSettings.ini file. Do want to continue(Yes or No)?|Notice|4";
  struct Case { std::string port; int answer; std::size_t calls; };
  const Case cases[] = {
      {kQdlPort, IDNO, 0},
      {"USB Diagnostics Port [ttyUSB0] (COM1)", IDNO, 0},
      {kQdlPort, IDYES, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port + (c.answer == IDNO ? " No" : " Yes"));
    // calls.txt and the log are removed per case so the call count and log checks cover one run
    // only.
    fs::remove(m_dir / "calls.txt");
    fs::remove("WholePKUpdate.log");
    boxes.clear();
    boxAnswer = c.answer;
    RunRecord run = Start(MODE_NV_BACKUP, c.port);
    EXPECT_EQ(boxes, std::vector<std::string>{question});
    EXPECT_EQ(Calls().size(), c.calls);
    ASSERT_FALSE(run.status.empty());
    EXPECT_EQ(run.status.back(), "Manual backup NV success!!!");
    EXPECT_TRUE(Has(Log(), "************ WholePackageUpdate 3 SUCCEED ************"));
    if (c.answer == IDNO) {
      // Neither the Diagnostics port nor the QDLoader port was looked for.
      EXPECT_EQ(run.status, std::vector<std::string>{"Manual backup NV success!!!"});
      // Answering No ends the run before the read list is written. The list is removed after every
      // case so the next case starts without it.
      EXPECT_FALSE(fs::exists("Zorvane_NVBak_Read.xml"));
    }
    fs::remove("Zorvane_NVBak_Read.xml");
  }
}

// A settings file may name NV partitions that this package lacks: the backup takes the
// others and says, before the switch, which settings found no row; the output view keeps
// that line after the status line moved on.
TEST_F(ManualWorkflowTest, TheBackupNamesTheSettingsThatFindNoRow) {
  // fsg9 matches no row of the fixture list, while efs2 in NVRESERVE1 still does.
  ShowQdloaderPort();
  settings->m_NVRESERVE2 = L"fsg9";
  RunRecord run = Start(MODE_NV_BACKUP, kQdlPort);
  const std::string line = "[NV BACKUP]: Not backed up, no row of " + Folder() +
                           "/rawprogram_nand_p4k_b256k.xml matches: NVRESERVE2=fsg9";
  ASSERT_FALSE(run.status.empty());
  // The unmatched setting is named before the switch, so its line is the first status line.
  EXPECT_EQ(run.status.front(), line);
  EXPECT_EQ(run.status.back(), "Manual backup NV success!!!");
  // By the end the status line has moved on, but the output view must still hold the line.
  EXPECT_NE(std::find(run.output.begin(), run.output.end(), line), run.output.end());
  EXPECT_TRUE(Has(Log(), line + "\n")) << Log();
  const std::string readList = ReadText(m_dir / "work/Zorvane_NVBak_Read.xml");
  EXPECT_TRUE(Has(readList, "label=\"efs2\"")) << readList;
  // The read list keeps only the efs2 row; nothing for fsg9 is written.
  EXPECT_FALSE(Has(readList, "fsg")) << readList;
}

// A repeated setting names the partition its first slot backs up: the backup reads it once
// and names no setting without a row.
TEST_F(ManualWorkflowTest, ARepeatedSettingIsBackedUpOnceAndNotNamed) {
  // NVRESERVE2 repeats NVRESERVE1's efs2.
  ShowQdloaderPort();
  settings->m_NVRESERVE2 = L"efs2";
  RunRecord run = Start(MODE_NV_BACKUP, kQdlPort);
  ASSERT_FALSE(run.status.empty());
  EXPECT_EQ(run.status.back(), "Manual backup NV success!!!");
  for (const std::string& status : run.status) EXPECT_FALSE(Has(status, "Not backed up")) << status;
  EXPECT_FALSE(Has(Log(), "Not backed up")) << Log();
  const std::string readList = ReadText(m_dir / "work/Zorvane_NVBak_Read.xml");
  EXPECT_TRUE(Has(readList, "label=\"efs2\"")) << readList;
  // The first and last "<read" positions are equal only when the list has exactly one read row.
  EXPECT_EQ(readList.find("<read"), readList.rfind("<read")) << readList;
}

// Each case lists the first status lines of its mode. Mode 3 spells out its whole countdown from 5
// to 1; modes 4 and 5 list only up to their first countdown line.
TEST_F(ManualWorkflowTest, QdloaderRoadCountsDownAndRunsTheModesSequence) {
  ShowQdloaderPort();
  struct Case { int mode; std::vector<std::string> head; std::string lastOfSequence, success, banner; std::size_t calls; };
  const std::vector<Case> cases = {
      {3,
       {"Switching, please wait a moment...", "Switch success! Prepare to backup NV files...",
        "[Countdown] : 5 (s) to backup NV files, please wait...", "[Countdown] : 4 (s) to backup NV files, please wait...",
        "[Countdown] : 3 (s) to backup NV files, please wait...", "[Countdown] : 2 (s) to backup NV files, please wait...",
        "[Countdown] : 1 (s) to backup NV files, please wait...", "Start to backup NV files, please wait..."},
       "[NV BACKUP]: Please wait until the module restart finish!!!", "Manual backup NV success!!!",
       "************ WholePackageUpdate 3 SUCCEED ************", 3},
      {4,
       {"Switching, please wait a moment...", "Switch success! Prepare to restore NV files...",
        "[Countdown] : 5 (s) to restore NV files, please wait..."},
       "[NV RESTORE]: Please wait until the module restart finish!!!", "Manual restore NV success!!!",
       "************ WholePackageUpdate 4 SUCCEED ************", 4},
      {5,
       {"[SAHARA RESET]: Switching, please wait a moment...",
        "[SAHARA RESET]: Switch success! Prepare to execute SAHARA reset operation...",
        "[Countdown] : 5 (s) to execute SAHARA reset operation, please wait..."},
       "[SAHARA]: Module restarting, please waiting!!!", "[SAHARA RESET]: Reset success!!!",
       "************ WholePackageUpdate5 SUCCEED  ************", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    fs::remove(m_dir / "calls.txt");
    RunRecord run = Start(c.mode, kQdlPort, GoodDump());
    // At least head plus two lines are required, so status[size-2] lies past the head and is valid
    // to read.
    ASSERT_GT(run.status.size(), c.head.size() + 1);
    EXPECT_EQ(std::vector<std::string>(run.status.begin(), run.status.begin() + c.head.size()), c.head);
    EXPECT_EQ(run.status[run.status.size() - 2], c.lastOfSequence);
    EXPECT_EQ(run.status.back(), c.success);
    EXPECT_TRUE(Has(Log(), c.banner));
    EXPECT_TRUE(run.cleared);
    const std::vector<std::string> calls = Calls();
    // Backup and Sahara reset make three loader calls; restore makes four.
    ASSERT_EQ(calls.size(), c.calls);
    EXPECT_TRUE(Has(calls[0], " -p " + (m_dir / "root/dev/ttyUSB0").string())) << calls[0];
  }
}

// After the QDLoader port was found, a backup or restore that failed before its reset
// says, before its failure texts, that the module may be in download mode and what brings
// it back; the Sahara reset is that way itself.
TEST_F(ManualWorkflowTest, TheRunsResultIsTheSequencesCodeAfterItsFailureText) {
  // RunManualWorkflow is called directly on this thread so that its return code can be compared
  // with the sequence's error code.
  ShowQdloaderPort();
  struct Case { int mode; const char* failOn; int code; const char* failureText; const char* failed; const char* banner; };
  const Case cases[] = {
      {MODE_NV_BACKUP, "--sendxml", DL_ERR_NV_READ, "[NV BACKUP]: Backup NV partition failed!\n",
       "Manual backup NV fail!!!", kFailBanner3},
      {MODE_NV_RESTORE, "--reset", DL_ERR_RESET, "[NV RESTORE]: Error->Reset module fail! Please restart the module!\n",
       MANUAL_RESTORE_FAILED_TEXT, kFailBanner4},
      {MODE_SAHARA_RESET, "--reset", DL_ERR_RESET,
       "[SAHARA]: Error->Restart module fail! Please manual restart the module!", kSaharaFail, kFailBanner5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    fs::remove("WholePKUpdate.log");
    // The loader fails when its command line contains this text. --sendxml fails the backup's
    // read, and --reset fails the reset of restore and of the Sahara reset.
    FailOn(c.failOn);
    window.Clear();
    ThreadSlot& slot = link->Slot(c.mode);
    // The slot is filled by hand as StartWorkflow would leave it. The IsBusy check after the call
    // shows that the workflow empties it.
    slot = ThreadSlot{GetCurrentThreadId(), 1};
    WorkflowRun run = qmtest::WindowRun(ManualInputs(kQdlPort, GoodDump()), window.Handle(), LogTarget::WholePackage);
    run.ownerThreadId = GetCurrentThreadId();
    EXPECT_EQ(RunManualWorkflow(link, c.mode, run), c.code);
    EXPECT_FALSE(link->IsBusy(c.mode));
    // Status waits up to 5 s for 15 lines and then takes whatever arrived; only the last two lines
    // are checked.
    const std::vector<std::string> status = Status(15);
    ASSERT_GE(status.size(), 2u);
    // The backup and restore failure texts end with a newline; the Sahara text does not.
    EXPECT_EQ(status[status.size() - 2], c.failureText);
    EXPECT_EQ(status.back(), c.failed);
    std::vector<std::string> output;
    for (const auto& r : window.RecordsOf(UM_TOOL_OUTPUT)) output.push_back(r.text);
    const bool told = std::find(output.begin(), output.end(), kMayBeInDownloadMode) != output.end();
    EXPECT_EQ(told, c.mode != MODE_SAHARA_RESET);
    const std::string log = Log();
    EXPECT_TRUE(Has(log, c.banner)) << log;
    if (c.mode != MODE_SAHARA_RESET) {
      // In the log, the hint must come before the failure banner, not just somewhere in it.
      EXPECT_LT(log.find(kMayBeInDownloadMode), log.find(c.banner)) << log;
    } else {
      EXPECT_FALSE(Has(log, kMayBeInDownloadMode)) << log;
    }
  }
}

}  // namespace
}  // namespace manualnv_test
