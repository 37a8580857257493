// Shared by the manual NV unit tests: a temporary working folder, a firmware folder,
// scripted stand-ins for the two Qualcomm loaders that note their command lines and
// fail on request, a manual clock, and a recording window.
#pragma once
#include "device/AnsiText.h"
#include "device/Messages.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Paths.h"
#include "platform/core/Window.h"
#include "tests/support/TempDir.h"
#include "tests/support/WorkflowMessageText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace manualnv_test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ManualNvTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = qmtest::MakeTempDir("qm-manualnv");
    fs::create_directories(m_dir / "bin");
    fs::create_directories(m_dir / "work");
    const fs::path fixture = fs::path(std::getenv("QM_SOURCE_DIR")) / "tests/fixtures/firmware";
    fs::create_directories(m_dir / "fw");
    for (const char* name : {"prog_firehose_nand.mbn", "rawprogram_nand_p4k_b256k.xml", "FHLoaderErase.xml"})
      fs::copy_file(fixture / name, m_dir / "fw" / name);
    WriteLoader("ProtocolServer.exe");
    WriteLoader("BinLoader.exe");
    qm::SetExecutableDirForTests((m_dir / "bin").string() + "/");
    m_oldDir = fs::current_path();
    fs::current_path(m_dir / "work");  // generated lists, dumps and the log land here
    qm::UseManualClock(5000);
    qm::SetMessageBoxHandler([this](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
      boxes.push_back(WideToAnsi(text) + "|" + WideToAnsi(caption) + "|" + std::to_string(type));
      return boxAnswer;
    });
  }

  void TearDown() override {
    qm::SetMessageBoxHandler({});
    qm::UseRealClock();
    qm::SetExecutableDirForTests("");
    fs::current_path(m_oldDir);
    fs::remove_all(m_dir);
  }

  // A loader stand-in: notes "<name> <arguments>" in calls.txt; prints a failure mark
  // and ends with 1 when its line holds the text in fail_on.txt, else writes the dump of
  // each read row of the list it is sent (4096 bytes: the fixture's NV rows are one
  // sector of 4096 bytes) and prints 100%.
  void WriteLoader(const std::string& name) {
    const std::string dir = m_dir.string();
    const fs::path path = m_dir / "bin" / name;
    std::ofstream(path) << "#!/bin/sh\n"
                        << "line=\"" << name << " $*\"\n"
                        << "printf '%s\\n' \"$line\" >> '" << dir << "/calls.txt'\n"
                        << "pattern=$(cat '" << dir << "/fail_on.txt' 2>/dev/null)\n"
                        << "if [ -n \"$pattern\" ]; then case \"$line\" in *\"$pattern\"*) echo 'ERROR: FAIL'; exit 1;; esac; fi\n"
                        << "for arg in \"$@\"; do case \"$arg\" in --sendxml=*) xml=\"${arg#--sendxml=}\";; esac; done\n"
                        << "if [ -f \"$xml\" ]; then grep -o '<read [^>]*' \"$xml\" | sed -n 's/.* filename=\"\\([^\"]*\\)\".*/\\1/p' |\n"
                        << "  while read -r dump; do head -c 4096 /dev/zero > \"$dump\"; done; fi\n"
                        << "echo '100.00%'\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  void FailOn(const std::string& text) { std::ofstream(m_dir / "fail_on.txt") << text; }

  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    std::istringstream in(ReadText(m_dir / "calls.txt"));
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
  }
  std::string Programmer() const { return (m_dir / "fw/prog_firehose_nand.mbn").string(); }
  std::string Folder() const { return (m_dir / "fw").string(); }
  std::string Log() const { return ReadText(m_dir / "work/WholePKUpdate.log"); }

  // The status lines once `expected` of them arrived (and a moment for any more).
  std::vector<std::string> Status(std::size_t expected) const {
    window.WaitFor(UM_STATUS_TEXT, static_cast<int>(expected), 5000);
    window.WaitFor(0xFFFF, 1, 50);
    std::vector<std::string> lines;
    for (const auto& r : window.RecordsOf(UM_STATUS_TEXT)) lines.push_back(r.text);
    return lines;
  }

  fs::path m_dir, m_oldDir;
  qm::RecordingWindow window{&WorkflowMessageText};
  std::vector<std::string> boxes;
  int boxAnswer = IDYES;
};

}  // namespace manualnv_test
