#include "engine/LoaderCommands.h"
#include "engine/UpdateEngine.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"
#include "settings/ConfigUpdater.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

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
  for (const Case& c : cases) EXPECT_EQ(ClassifyPortName(c.name), c.kind) << qm::WideToUtf8(c.name);
}

TEST(BuildEdlSwitchCommand, LowerCasesSysCmdAndRefusesWhatDoesNotFit) {
  CConfigUpdater* settings = CConfigUpdater::GetInstance();
  struct Case { std::wstring sysCmd; int result; std::string command; };
  const Case cases[] = {
      {L"AT+QSYSCMD", 1, "at+qsyscmd=\"sys_reboot edl\"\r\n"},
      {L"", 1, "=\"sys_reboot edl\"\r\n"},
      {std::wstring(80, L'A'), 1, std::string(80, 'a') + "=\"sys_reboot edl\"\r\n"},
      {std::wstring(81, L'A'), -1, ""},
  };
  for (const Case& c : cases) {
    settings->m_SYSCMD = c.sysCmd;
    char* command = reinterpret_cast<char*>(1);
    int length = -5;
    std::string reason;
    ASSERT_EQ(BuildEdlSwitchCommand(L"unused", &command, &length, &reason), c.result);
    if (c.result == 1) {
      EXPECT_EQ(std::string(command, length), c.command);
      EXPECT_EQ(command[length], '\0');
      delete[] command;
    } else {
      EXPECT_EQ(command, nullptr);
      EXPECT_EQ(length, 0);
      EXPECT_NE(reason.find("SYSCMD"), std::string::npos);
    }
  }
  settings->m_SYSCMD.clear();
}

class FolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = qmtest::MakeTempDir("update_engine");
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  void Write(const std::string& name, const std::string& content) { std::ofstream(m_dir / name) << content; }
  std::wstring Path(const std::string& name) { return (m_dir / name).wstring(); }
  fs::path m_dir;
};

TEST_F(FolderTest, ReadModemVerTakesTheFirstNonEmptyOfTwoLines) {
  std::wstring line = L"old";
  EXPECT_EQ(ReadModemVer(L"", &line), 0);
  EXPECT_EQ(line, L"");
  EXPECT_EQ(ReadModemVer(Path("prog.mbn"), &line), 0);
  struct Case { std::string content; std::wstring line; };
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

TEST_F(FolderTest, FindFileInDirTakesTheFirstNameHoldingBothParts) {
  Write("patch_p4K.xml", "");
  Write("rawprogram_nand_p4K_b256K.xml", "");
  Write("rawprogram_nand_p4K.txt", "");
  std::wstring name = L"unchanged";
  FindFileInDir(L"", &name, L"rawprogram_nand_", L".xml");
  EXPECT_EQ(name, L"unchanged");
  FindFileInDir(Path("") , &name, L"missing_", L".xml");
  EXPECT_EQ(name, L"unchanged");
  FindFileInDir(Path(""), &name, L"rawprogram_nand_", L".xml");
  EXPECT_EQ(name, L"rawprogram_nand_p4K_b256K.xml");
  FindFileInDir(Path(""), &name, L".xml", L"patch_");
  EXPECT_EQ(name, L"patch_p4K.xml");
  // Folders count as entries too.
  fs::create_directories(m_dir / "patch_0.xml.d");
  FindFileInDir(Path(""), &name, L"patch_", L".xml");
  EXPECT_EQ(name, L"patch_0.xml.d");
}

TEST(DupString, CopiesUpToTheFirstZero) {
  char* copy = nullptr;
  DupString("", &copy);
  EXPECT_EQ(copy[0], '\0');
  delete[] copy;
  DupString(std::string("ab\0cd", 5), &copy);
  EXPECT_STREQ(copy, "ab");
  delete[] copy;
}

TEST(LoaderCommands, FormsAreFilledInOrder) {
  const std::wstring bl = L"/opt/q/BinLoader.exe", ps = L"/opt/q/ProtocolServer.exe", port = L"/dev/ttyUSB0";
  EXPECT_EQ(ShortHandshakeCommand(ps, port, L"/fw/prog.mbn"),
            L"/opt/q/ProtocolServer.exe -p /dev/ttyUSB0 -s \"13:/fw/prog.mbn\"");
  EXPECT_EQ(LongHandshakeCommand(ps, port, L"/fw/prog.mbn"),
            L"/opt/q/ProtocolServer.exe -v 1 -p /dev/ttyUSB0 -s \"13:/fw/prog.mbn\" -c 1 -x");
  EXPECT_EQ(SaharaResetCommand(ps, port), L"/opt/q/ProtocolServer.exe -p /dev/ttyUSB0 -k");
  EXPECT_EQ(SendGeneratedXmlCommand(bl, port, L"Zorvane_NVBak_Read", L"/fw"),
            L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --sendxml=Zorvane_NVBak_Read.xml --search_path=\"/fw\" "
            L"--noprompt --showpercentagecomplete --zlpawarehost=1 --memoryname=nand");
  EXPECT_EQ(SendXmlCommand(bl, port, L"patch_p4K.xml", L"/fw"),
            L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --sendxml=patch_p4K.xml --search_path=\"/fw\" "
            L"--noprompt --showpercentagecomplete --zlpawarehost=1 --memoryname=nand");
  EXPECT_EQ(SendXmlWorkingFolderCommand(bl, port, L"FHLoaderErase.xml"),
            L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --sendxml=FHLoaderErase.xml --search_path=./ "
            L"--noprompt --showpercentagecomplete --zlpawarehost=1 --memoryname=nand");
  EXPECT_EQ(SetActivePartitionCommand(bl, port),
            L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --setactivepartition=0 --noprompt --zlpawarehost=1 "
            L"--memoryname=nand");
  EXPECT_EQ(ResetCommand(bl, port),
            L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --reset --noprompt --zlpawarehost=1 --memoryname=nand");
  EXPECT_EQ(ShortResetCommand(bl, port), L"/opt/q/BinLoader.exe --port=/dev/ttyUSB0 --reset --noprompt");
  EXPECT_EQ(MtkDownloadCommand(L"/q/MTK_Flash_Tool/ThinModemFlashTool.exe", L"/fw/flash.xml", 1),
            L"/q/MTK_Flash_Tool/ThinModemFlashTool.exe -b -c format-download -t auto -f /fw/flash.xml");
  EXPECT_EQ(MtkDownloadCommand(L"t", L"f.xml", 0), L"t -b -c download -t auto -f f.xml");
  EXPECT_TRUE(NeedsLongHandshake(L"QA310-XX"));
  EXPECT_TRUE(NeedsLongHandshake(L"ZX420"));
  EXPECT_FALSE(NeedsLongHandshake(L"Common"));
}

TEST(LoaderCommands, LoaderPathsLieBesideTheExecutable) {
  qm::SetExecutableDirForTests("/opt/quenmark/");
  EXPECT_EQ(QualcommLoaderPath(BIN_LOADER_EXE), L"/opt/quenmark/BinLoader.exe");
  EXPECT_EQ(MtkToolPath(), L"/opt/quenmark/MTK_Flash_Tool/ThinModemFlashTool.exe");
  qm::SetExecutableDirForTests("");
}

}  // namespace
