/*
 * Unit tests for the update engine's helpers: how a port's name is classified, how the EDL switch
 * command is built from the configured SYSCMD, how a firmware folder is searched for the modem
 * version file and for a list file, and how each loader command form gives both a display text and
 * an argv of whole arguments. The folder tests share FolderTest, which gives each test a fresh
 * temporary folder and removes it afterwards. Tests that change process-wide state (the settings
 * singleton's m_SYSCMD, the executable folder) reset it before they end.
 */
#include "engine/LoaderCommands.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "settings/ConfigUpdater.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Matching is case-sensitive, so the lower-case "usb modem port" gives PORT_KIND_NONE. A name
// holding both an AT and a Diagnostics marker is expected to be classed AT. A missing blank before
// "(COM4)" does not matter.
TEST(ClassifyPortName, FirstCaseSensitiveHitDecides) {
  struct Case { const wchar_t* name; int kind; };
  const Case cases[] = {
      {L"USB AT Port [ttyUSB2] (COM3)", PORT_KIND_AT},
      {L"USB Modem [ttyUSB3](COM4)", PORT_KIND_AT},
      {L"USB Diagnostics Port [ttyUSB0] (COM1)", PORT_KIND_DIAG},
      {L"AT and USB Diagnostics", PORT_KIND_AT},
      {L"QDLoader 9008 [ttyUSB0] (COM1)", PORT_KIND_QDLOADER},
      {L"usb modem port", PORT_KIND_NONE},
      {L"", PORT_KIND_NONE},
  };
  // The name is printed as UTF-8 on failure so the failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(ClassifyPortName(c.name), c.kind) << qm::WideToUtf8(c.name);
}

TEST(BuildEdlSwitchCommand, LowerCasesSysCmdAndRefusesWhatDoesNotFit) {
  CConfigUpdater* settings = CConfigUpdater::GetInstance();
  struct Case { std::wstring sysCmd; int result; std::string command; };
  // SYSCMD is lower-cased and followed by the 19-character suffix ="sys_reboot edl"\r\n. An empty
  // SYSCMD still yields the suffix alone. 80 characters pass and give a 99-byte command; 81 are
  // refused with -1.
  const Case cases[] = {
      {L"AT+QSYSCMD", 1, "at+qsyscmd=\"sys_reboot edl\"\r\n"},
      {L"", 1, "=\"sys_reboot edl\"\r\n"},
      {std::wstring(80, L'A'), 1, std::string(80, 'a') + "=\"sys_reboot edl\"\r\n"},
      {std::wstring(81, L'A'), -1, ""},
  };
  for (const Case& c : cases) {
    settings->m_SYSCMD = c.sysCmd;
    // Both outputs start at values no call would leave behind, so each case proves the function
    // writes them, including nullptr and 0 on refusal.
    char* command = reinterpret_cast<char*>(1);
    int length = -5;
    std::string reason;
    // ASSERT rather than EXPECT: with an unexpected result the pointer's meaning is unknown, so
    // the test stops before reading or freeing it.
    ASSERT_EQ(BuildEdlSwitchCommand(L"unused", &command, &length, &reason), c.result);
    if (c.result == 1) {
      EXPECT_EQ(std::string(command, length), c.command);
      // The buffer is NUL-terminated one past `length` and is owned by the caller, which frees it
      // with delete[].
      EXPECT_EQ(command[length], '\0');
      delete[] command;
    } else {
      EXPECT_EQ(command, nullptr);
      EXPECT_EQ(length, 0);
      // The refusal reason must name the SYSCMD setting.
      EXPECT_NE(reason.find("SYSCMD"), std::string::npos);
    }
  }
  settings->m_SYSCMD.clear();
}

class FolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // MakeTempDir yields the path; create_directories makes it and raises no error if it already
    // exists.
    m_dir = qmtest::MakeTempDir("update_engine");
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  // Each call creates or truncates the file with exactly `content`.
  void Write(const std::string& name, const std::string& content) { std::ofstream(m_dir / name) << content; }
  // Path("") yields the folder itself with a trailing separator, the form the FindFileInDir cases
  // pass.
  std::wstring Path(const std::string& name) { return (m_dir / name).wstring(); }
  fs::path m_dir;
};

TEST_F(FolderTest, ReadModemVerTakesTheFirstNonEmptyOfTwoLines) {
  std::wstring line = L"old";
  // An empty program path gives 0 and clears the line.
  EXPECT_EQ(ReadModemVer(L"", &line), 0);
  EXPECT_EQ(line, L"");
  // With no modem_ver.txt beside prog.mbn the result is still 0.
  EXPECT_EQ(ReadModemVer(Path("prog.mbn"), &line), 0);
  struct Case { std::string content; std::wstring line; };
  // The first line wins if non-empty, with its \r\n stripped; otherwise the second line is used.
  // When both of the first two are empty, the result is 1 with an empty line, even if a third line
  // has text. An empty file also gives 1 and an empty line.
  const Case cases[] = {
      {"ab12-eu_v1.2\r\nsecond\n", L"ab12-eu_v1.2"},
      {"\nsecond\nthird\n", L"second"},
      {"\n\nthird\n", L""},
      {"", L""},
  };
  for (const Case& c : cases) {
    Write("modem_ver.txt", c.content);
    EXPECT_EQ(ReadModemVer(Path("prog.mbn"), &line), 1);
    EXPECT_EQ(line, c.line);
  }
}

TEST_F(FolderTest, FindFileInDirTakesTheFirstFileNamedAsTheListElseTheFirstNameHoldingBothParts) {
  std::wstring name = L"unchanged";
  // With no folder the result is None and `name` is left as it was.
  EXPECT_EQ(FindFileInDir(L"", &name, L"rawprogram_nand_", L".xml"), ListMatch::None);
  EXPECT_EQ(name, L"unchanged");
  struct Case {
    const char* name;
    std::vector<std::string> files, folders;
    std::vector<std::pair<std::string, std::string>> links;  // name, target
    ListMatch match;
    std::wstring found;
  } cases[] = {
      {"the list", {"patch_p4k_b256k.xml", "rawprogram_nand_p4k.xml"}, {}, {}, ListMatch::Named, L"patch_p4k_b256k.xml"},
      {"a stray file first by name", {"dispatch_notes.xml", "patch_p4k_b256k.xml"}, {}, {}, ListMatch::Named,
       L"patch_p4k_b256k.xml"},
      {"the first of two lists", {"patch_b.xml", "patch_a.xml"}, {}, {}, ListMatch::Named, L"patch_a.xml"},
      {"a folder named as a list", {"patch_b.xml"}, {"patch_a.xml"}, {}, ListMatch::Named, L"patch_b.xml"},
      {"a link to a list", {"lists.dat"}, {}, {{"patch_a.xml", "lists.dat"}}, ListMatch::Named, L"patch_a.xml"},
      {"a broken link", {"patch_b.xml"}, {}, {{"patch_a.xml", "none"}}, ListMatch::Named, L"patch_b.xml"},
      {"the ending differs", {"patch_a.xml.bak", "patch_a.txt"}, {}, {}, ListMatch::Loosely, L"patch_a.xml.bak"},
      {"only a stray file", {"dispatch_notes.xml", "readme.txt"}, {}, {}, ListMatch::Loosely, L"dispatch_notes.xml"},
      {"only a folder", {}, {"patch_0.xml.d"}, {}, ListMatch::Loosely, L"patch_0.xml.d"},
      {"the prefix alone", {"patch_.xml"}, {}, {}, ListMatch::Named, L"patch_.xml"},
      {"nothing", {"patch.xml", "notes.txt"}, {}, {}, ListMatch::None, L"unchanged"},
  };
  for (const Case& c : cases) {
    // Each case rebuilds the folder from empty so no file from an earlier case is seen.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    for (const std::string& file : c.files) Write(file, "");
    for (const std::string& folder : c.folders) fs::create_directories(m_dir / folder);
    // The relative target resolves against the link's own folder; "none" does not exist, which
    // makes the link broken.
    for (const auto& [link, target] : c.links) fs::create_symlink(target, m_dir / link);
    // Reset so each case can check that a None result leaves the name untouched.
    name = L"unchanged";
    EXPECT_EQ(FindFileInDir(Path(""), &name, L"patch_", L".xml"), c.match) << c.name;
    EXPECT_EQ(name, c.found) << c.name;
  }
}

using Argv = std::vector<std::wstring>;
// The four options each send-XML form ends with, in this order.
const std::wstring kTail[] = {L"--noprompt", L"--showpercentagecomplete", L"--zlpawarehost=1", L"--memoryname=nand"};

// The arguments of a send-XML form.
Argv SendXmlArgv(const std::wstring& loader, const std::wstring& port, const std::wstring& xml,
                 const std::wstring& searchPath) {
  // The search path is one argument without the quotes the display text puts around it.
  Argv argv = {loader, L"--port=" + port, L"--sendxml=" + xml, L"--search_path=" + searchPath};
  argv.insert(argv.end(), std::begin(kTail), std::end(kTail));
  return argv;
}

// The text quotes the -s value and --search_path for display, while argv holds each value unquoted
// and whole. Set active and reset drop --showpercentagecomplete; short reset keeps only
// --noprompt. The working-folder form shows ./ without quotes. MtkDownloadCommand's last argument
// picks format-download for 1 and download for 0.
TEST(LoaderCommands, FormsShowTheirCommandLineAndPassEachArgumentWhole) {
  const std::wstring bl = L"/opt/q/BinLoader.exe", ps = L"/opt/q/ProtocolServer.exe", port = L"/dev/ttyUSB0";
  // A tool folder and a package folder holding what a command line would cut.
  const std::wstring oddPs = L"/opt/my \"q\" tool/ProtocolServer.exe", oddBl = L"/opt/my \"q\" tool/BinLoader.exe";
  // The package folder holds a blank, " -s " and quotes, all of which must stay inside one argv
  // entry.
  const std::wstring oddFw = L"/fw/pkg -s \"x\" 2", oddProg = oddFw + L"/prog.mbn";
  struct Case { const char* name; LoaderCommand command; std::wstring text; Argv argv; } cases[] = {
      {"short handshake", ShortHandshakeCommand(ps, port, L"/fw/prog.mbn"),
       L"/opt/q/ProtocolServer.exe -p /dev/ttyUSB0 -s \"13:/fw/prog.mbn\"",
       {ps, L"-p", port, L"-s", L"13:/fw/prog.mbn"}},
      {"long handshake", LongHandshakeCommand(ps, port, L"/fw/prog.mbn"),
       L"/opt/q/ProtocolServer.exe -v 1 -p /dev/ttyUSB0 -s \"13:/fw/prog.mbn\" -c 1 -x",
       {ps, L"-v", L"1", L"-p", port, L"-s", L"13:/fw/prog.mbn", L"-c", L"1", L"-x"}},
      {"Sahara reset", SaharaResetCommand(ps, port), L"/opt/q/ProtocolServer.exe -p /dev/ttyUSB0 -k",
       {ps, L"-p", port, L"-k"}},
      {"generated XML", SendGeneratedXmlCommand(bl, port, L"Zorvane_NVBak_Read", L"/fw"),
       L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --sendxml=Zorvane_NVBak_Read.xml --search_path=\"/fw\" "
       L"--noprompt --showpercentagecomplete --zlpawarehost=1 --memoryname=nand",
       SendXmlArgv(bl, port, L"Zorvane_NVBak_Read.xml", L"/fw")},
      {"send XML", SendXmlCommand(bl, port, L"patch_p4K.xml", L"/fw"),
       L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --sendxml=patch_p4K.xml --search_path=\"/fw\" "
       L"--noprompt --showpercentagecomplete --zlpawarehost=1 --memoryname=nand",
       SendXmlArgv(bl, port, L"patch_p4K.xml", L"/fw")},
      {"working folder's erase list", SendXmlWorkingFolderCommand(bl, port, L"FHLoaderErase.xml"),
       L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --sendxml=FHLoaderErase.xml --search_path=./ "
       L"--noprompt --showpercentagecomplete --zlpawarehost=1 --memoryname=nand",
       SendXmlArgv(bl, port, L"FHLoaderErase.xml", L"./")},
      {"set active", SetActivePartitionCommand(bl, port),
       L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --setactivepartition=0 --noprompt --zlpawarehost=1 "
       L"--memoryname=nand",
       {bl, L"--port=" + port, L"--setactivepartition=0", L"--noprompt", L"--zlpawarehost=1", L"--memoryname=nand"}},
      {"reset", ResetCommand(bl, port),
       L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --reset --noprompt --zlpawarehost=1 --memoryname=nand",
       {bl, L"--port=" + port, L"--reset", L"--noprompt", L"--zlpawarehost=1", L"--memoryname=nand"}},
      {"short reset", ShortResetCommand(bl, port), L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --reset --noprompt",
       {bl, L"--port=" + port, L"--reset", L"--noprompt"}},
      {"MediaTek format", MtkDownloadCommand(L"/q/MTK_Flash_Tool/ThinModemFlashTool.exe", L"/fw/flash.xml", 1),
       L"/q/MTK_Flash_Tool/ThinModemFlashTool.exe -b -c format-download -t auto -f /fw/flash.xml",
       {L"/q/MTK_Flash_Tool/ThinModemFlashTool.exe", L"-b", L"-c", L"format-download", L"-t", L"auto", L"-f",
        L"/fw/flash.xml"}},
      {"MediaTek", MtkDownloadCommand(L"t", L"f.xml", 0), L"t -b -c download -t auto -f f.xml",
       {L"t", L"-b", L"-c", L"download", L"-t", L"auto", L"-f", L"f.xml"}},
      // Blanks, quotes and " -s " stay inside their argument; the text shows them as they are.
      {"odd tool and package folders", ShortHandshakeCommand(oddPs, port, oddProg),
       oddPs + L" -p /dev/ttyUSB0 -s \"13:" + oddProg + L"\"", {oddPs, L"-p", port, L"-s", L"13:" + oddProg}},
      {"odd erase list", SendXmlCommand(oddBl, port, oddFw + L"/FHLoaderErase.xml", oddFw),
       oddBl + L" --port=/dev/ttyUSB0 --sendxml=" + oddFw + L"/FHLoaderErase.xml --search_path=\"" + oddFw +
           L"\" --noprompt --showpercentagecomplete --zlpawarehost=1 --memoryname=nand",
       SendXmlArgv(oddBl, port, oddFw + L"/FHLoaderErase.xml", oddFw)},
      {"odd flash XML", MtkDownloadCommand(L"/my tools/t", L"/fw/my pkg/flash.xml", 0),
       L"/my tools/t -b -c download -t auto -f /fw/my pkg/flash.xml",
       {L"/my tools/t", L"-b", L"-c", L"download", L"-t", L"auto", L"-f", L"/fw/my pkg/flash.xml"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.command.text, c.text) << c.name;
    EXPECT_EQ(c.command.argv, c.argv) << c.name;
  }
  // NeedsLongHandshake is true for the two named models and false for "Common".
  EXPECT_TRUE(NeedsLongHandshake(L"QA310-XX"));
  EXPECT_TRUE(NeedsLongHandshake(L"ZX420"));
  EXPECT_FALSE(NeedsLongHandshake(L"Common"));
}

TEST(LoaderCommands, LoaderPathsLieBesideTheExecutable) {
  // Loader paths are built from this folder; it is set back to "" at the end so later tests do not
  // inherit it.
  qm::SetExecutableDirForTests("/opt/quenmark/");
  EXPECT_EQ(QualcommLoaderPath(BIN_LOADER_EXE), L"/opt/quenmark/BinLoader.exe");
  // The MediaTek tool sits in the MTK_Flash_Tool subfolder, not directly beside the executable.
  EXPECT_EQ(MtkToolPath(), L"/opt/quenmark/MTK_Flash_Tool/ThinModemFlashTool.exe");
  qm::SetExecutableDirForTests("");
}

}  // namespace
