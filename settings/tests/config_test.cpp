/*
 * These tests check how the one shared CConfigUpdater loads ATSettings.ini: it starts empty, a
 * missing file gives the defaults, the example file gives its values, and values are kept as read
 * and cut to 1023 characters. Malformed or unreadable files are also loaded, and the test expects
 * defaults or what they hold. Each load goes through LoadFromExecutableDir, which points the
 * executable folder at a fresh temp folder and puts a decoy in the working directory, so a passing
 * value proves which file was read. Every test shares the one instance, so each load replaces the
 * last one's values, and the first test only holds if it runs before any load.
 */
#include "settings/ConfigUpdater.h"

#include "platform/core/Paths.h"

#include "tests/support/TempDir.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>
#include <unistd.h>

namespace {

using qmtest::MakeTempDir;

// Loads `content` as "ATSettings.ini" from a fresh executable folder, with the working
// directory elsewhere.
CConfigUpdater* LoadFromExecutableDir(const std::string* content) {
  // The file name is appended directly, so MakeTempDir's result has to end in a separator for the
  // file to land inside the folder.
  std::string exeDir = MakeTempDir();
  // A null content leaves the folder with no settings file; the defaults test uses this.
  if (content) qmtest::WriteFile(exeDir + "ATSettings.ini", *content);
  qm::SetExecutableDirForTests(exeDir);
  std::string cwd = MakeTempDir();
  if (chdir(cwd.c_str()) != 0) ADD_FAILURE() << "chdir";
  // A decoy in the working directory must not be read.
  qmtest::WriteFile(cwd + "ATSettings.ini", "[PROJECT_TYPE]\nMODULE=FromWorkingDir\n");
  CConfigUpdater* config = CConfigUpdater::GetInstance();
  config->LoadSettings();
  // The override is cleared once loading is done so later code sees the real executable folder;
  // the instance keeps the values it loaded.
  qm::SetExecutableDirForTests("");
  return config;
}

// The key is used only to name a failing field. The pointer to member lets one loop check many
// different fields of the instance.
struct Expected { const wchar_t* key; std::wstring CConfigUpdater::*member; std::wstring value; };

}  // namespace

// Runs first: nothing has loaded the one instance yet.
TEST(Config, ValuesAreEmptyBeforeLoading) {
  CConfigUpdater* config = CConfigUpdater::GetInstance();
  // Both calls must return the same pointer: there is only one instance.
  EXPECT_EQ(config, CConfigUpdater::GetInstance());
  EXPECT_EQ(config->m_PLATTYPE, L"");
  EXPECT_EQ(config->m_MODULE, L"");
  EXPECT_EQ(config->m_NVMETHOD, L"");
  // m_nPlatform stays 0 until DetectPlatform first stores a result.
  EXPECT_EQ(config->m_nPlatform, 0);
}

TEST(Config, MissingFileGivesTheDefaults) {
  CConfigUpdater* config = LoadFromExecutableDir(nullptr);
  const Expected defaults[] = {
      {L"PLATTYPE", &CConfigUpdater::m_PLATTYPE, L"Both"},   {L"CURPLAT", &CConfigUpdater::m_CURPLAT, L"0"},
      {L"MODULE", &CConfigUpdater::m_MODULE, L"Common"},     {L"PROJNFO", &CConfigUpdater::m_PROJNFO, L"Common-NA"},
      {L"PROJVER", &CConfigUpdater::m_PROJVER, L"Vxx_xx_xx"}, {L"NVMETHOD", &CConfigUpdater::m_NVMETHOD, L"3"},
      {L"NVFASTFLASH", &CConfigUpdater::m_NVFASTFLASH, L"0"},
  };
  // config->*e.member reads the field the row points at; the streamed key names it when it
  // differs.
  for (const Expected& e : defaults) EXPECT_EQ(config->*e.member, e.value) << e.key;
  const std::wstring* emptyOnes[] = {&config->m_CGMM, &config->m_CGMR, &config->m_QXUD, &config->m_QXUDSET,
                                     &config->m_QXUDCHECK, &config->m_QXDELTA, &config->m_SYSEN, &config->m_SYSCMD,
                                     &config->m_RESET, &config->m_NVMODE, &config->m_QXSN, &config->m_WBRSN,
                                     &config->m_CFSN, &config->m_CGSN, &config->m_NVREADFILE, &config->m_NVWRITEFILE};
  int empty = 0;
  for (const std::wstring* value : emptyOnes) empty += value->empty();
  for (int n = 1; n <= 10; ++n) empty += config->NvReserve(n).empty();
  for (int n = 1; n <= 20; ++n) empty += config->VpidReserve(n).empty();
  // 46 is 16 listed fields, plus 10 NV reserves, plus 20 VPID reserves; every one of them must be
  // empty.
  EXPECT_EQ(empty, 46);
}

TEST(Config, ExampleFileGivesItsValuesFromTheExecutableFolder) {
  std::string content;
  // The test needs QM_SOURCE_DIR and QM_BIN_DIR set in the environment.
  ASSERT_TRUE(qm::ReadFile(std::string(std::getenv("QM_SOURCE_DIR")) + "/settings/ATSettings.ini", &content));
  std::string built;
  ASSERT_TRUE(qm::ReadFile(std::string(std::getenv("QM_BIN_DIR")) + "/ATSettings.ini", &built));
  // The copy the build puts beside the program must match the source file byte for byte.
  EXPECT_EQ(built, content);

  CConfigUpdater* config = LoadFromExecutableDir(&content);
  using C = CConfigUpdater;
  const Expected values[] = {
      {L"PLATTYPE", &C::m_PLATTYPE, L"Both"},        {L"CURPLAT", &C::m_CURPLAT, L"0"},
      {L"MODULE", &C::m_MODULE, L"Common"},          {L"PROJNFO", &C::m_PROJNFO, L"Common-NA"},
      {L"PROJVER", &C::m_PROJVER, L"V01_00_00"},     {L"CGMM", &C::m_CGMM, L"AT+CGMM"},
      {L"CGMR", &C::m_CGMR, L"AT+CGMR"},             {L"QXUD", &C::m_QXUD, L"AT+QXUD"},
      {L"QXUDSET", &C::m_QXUDSET, L"AT+QXUDSET"},    {L"QXUDCHECK", &C::m_QXUDCHECK, L"AT+QXUDCHECK"},
      {L"QXDELTA", &C::m_QXDELTA, L"AT+QXDELTA"},    {L"SYSEN", &C::m_SYSEN, L"AT+QSYSEN"},
      {L"SYSCMD", &C::m_SYSCMD, L"AT+QSYSCMD"},      {L"RESET", &C::m_RESET, L"AT+CFUN"},
      {L"NVMODE", &C::m_NVMODE, L"1"},               {L"QXSN", &C::m_QXSN, L"AT+QXSN"},
      {L"WBRSN", &C::m_WBRSN, L""},                  {L"CFSN", &C::m_CFSN, L""},
      {L"CGSN", &C::m_CGSN, L""},                    {L"NVMETHOD", &C::m_NVMETHOD, L"3"},
      {L"NVFASTFLASH", &C::m_NVFASTFLASH, L"1"},     {L"NVRESERVE1", &C::m_NVRESERVE1, L"efs2"},
      {L"NVRESERVE2", &C::m_NVRESERVE2, L"fsg"},     {L"NVRESERVE3", &C::m_NVRESERVE3, L""},
      {L"NVRESERVE10", &C::m_NVRESERVE10, L""},      {L"NVREADFILE", &C::m_NVREADFILE, L""},
      {L"NVWRITEFILE", &C::m_NVWRITEFILE, L""},      {L"VPIDRESERVE1", &C::m_VPIDRESERVE1, L""},
      {L"VPIDRESERVE20", &C::m_VPIDRESERVE20, L""},
  };
  for (const Expected& e : values) EXPECT_EQ(config->*e.member, e.value) << e.key;
  // 15 is the length of "/ATSettings.ini", so this compares the path's last 15 characters.
  EXPECT_EQ(config->m_strIniPath.substr(config->m_strIniPath.size() - 15), L"/ATSettings.ini");
}

TEST(Config, ValuesAreStoredAsReadAndCut) {
  const std::string content =
      "[PROJECT_TYPE]\nMODULE=\nPROJNFO=" + std::string(1500, 'p') +
      "\n[SYS_TYPE]\nSYSCMD=at+qSysCmd\n[VPID_INFO]\nVPIDRESERVE9=VID_1234&PID_5678\nVPIDRESERVE12=vid_abcd\n";
  CConfigUpdater* config = LoadFromExecutableDir(&content);
  EXPECT_EQ(config->m_MODULE, L"");  // present but empty: not the default
  // The 1500 characters written are kept as their first 1023.
  EXPECT_EQ(config->m_PROJNFO, std::wstring(1023, L'p'));
  EXPECT_EQ(config->m_SYSCMD, L"at+qSysCmd");
  // PLATTYPE is absent from the file, so it falls back to its default.
  EXPECT_EQ(config->m_PLATTYPE, L"Both");
  EXPECT_EQ(config->VpidReserve(9), L"VID_1234&PID_5678");
  EXPECT_EQ(config->VpidReserve(12), L"vid_abcd");
  // Indexes outside 1 to 20 for VPID reserves, and outside 1 to 10 for NV reserves, give an empty
  // string.
  EXPECT_EQ(config->VpidReserve(0), L"");
  EXPECT_EQ(config->NvReserve(11), L"");
}

TEST(Config, MalformedFilesNeverCrashAndGiveDefaultsOrWhatTheyHold) {
  std::string binary;
  // The bytes follow a fixed formula, so every run feeds the loader the same non-text input.
  for (int i = 0; i < 8192; ++i) binary += static_cast<char>((i * 131 + 7) & 0xFF);
  struct Case { const char* name; std::string content; std::wstring module; std::wstring projnfo; };
  const Case cases[] = {
      {"binary bytes", binary, L"Common", L"Common-NA"},
      {"lines without equals", "[PROJECT_TYPE]\nMODULE\nPROJNFO ZX25\n", L"Common", L"Common-NA"},
      {"section never closed", "[PROJECT_TYPE\nMODULE=ZX25\n", L"Common", L"Common-NA"},
      {"100 kB line", "[PROJECT_TYPE]\n" + std::string(100 * 1024, 'z') + "\nMODULE=ZX25\n", L"ZX25", L"Common-NA"},
      {"100 kB value", "[PROJECT_TYPE]\nPROJNFO=" + std::string(100 * 1024, 'n') + "\n", L"Common",
       std::wstring(1023, L'n')},
      {"no line end at all", "[PROJECT_TYPE]\nMODULE=ZX25", L"ZX25", L"Common-NA"},
  };
  for (const Case& c : cases) {
    CConfigUpdater* config = LoadFromExecutableDir(&c.content);
    EXPECT_EQ(config->m_MODULE, c.module) << c.name;
    EXPECT_EQ(config->m_PROJNFO, c.projnfo) << c.name;
  }
  // An unreadable file: a folder of that name.
  std::string exeDir = MakeTempDir();
  // A folder named like the settings file cannot be read as one, so the load must fall back to the
  // defaults.
  ASSERT_TRUE(qm::MakeDirs(exeDir + "ATSettings.ini"));
  qm::SetExecutableDirForTests(exeDir);
  CConfigUpdater::GetInstance()->LoadSettings();
  qm::SetExecutableDirForTests("");
  EXPECT_EQ(CConfigUpdater::GetInstance()->m_MODULE, L"Common");
}
