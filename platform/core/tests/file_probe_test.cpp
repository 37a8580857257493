#include "platform/core/FileProbe.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(EscapeForTerminal, WritesTerminalControlsAndBytesOutsideUtf8AsHex) {
  struct Case {
    std::string bytes, escaped;
  } cases[] = {
      {"QM\x1B]0;x\a1", "QM\\x1B]0;x\\x071"},
      {"86\x1B[2J1", "86\\x1B[2J1"},
      {std::string("a\0b\x1F\x7F", 5), "a\\x00b\\x1F\\x7F"},
      // Line ends and tabs stay, as do well-formed characters of any length.
      {"v1\tA\r\n", "v1\tA\r\n"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB6 ~", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB6 ~"},
      // Bytes that are no UTF-8: a Latin-1 letter, a cut sequence, an overlong slash.
      {"caf\xE9", "caf\\xE9"},
      {"\xE2\x82", "\\xE2\\x82"},
      {"\xC0\xAF", "\\xC0\\xAF"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qm::EscapeForTerminal(c.bytes), c.escaped) << c.escaped;
  // Paths are only kept to UTF-8: their controls are theirs.
  EXPECT_EQ(qm::EscapeNonUtf8("a\x1B\xE9"), "a\x1B\\xE9");
}

TEST(ProbeProgram, AScriptIsJudgedByTheInterpreterItsFirstLineNames) {
  const std::string dir = qmtest::MakeTempDir("qm_probe");
  const std::string windowsEnds =
      "its #! line names the interpreter /bin/sh\\r, which does not exist: the line ends in \\r (Windows line ends); "
      "save the script with Unix line ends";
  std::ofstream(dir + "plain") << "not a program\n";
  struct Case {
    const char* name;
    std::string content;  // "": no file
    bool executable;
    qm::ProgramState state;
    std::string fault;
  } cases[] = {
      {"script", "#!/bin/sh\nexit 0\n", true, qm::ProgramState::Runnable, ""},
      {"spaced script", "#! /bin/sh -e\r\nexit 0\r\n", true, qm::ProgramState::Runnable, ""},
      {"binary", "\x7F" "ELF\2\1\1", true, qm::ProgramState::Runnable, ""},
      {"windows script", "#!/bin/sh\r\nexit 0\r\n", true, qm::ProgramState::BadInterpreter, windowsEnds},
      {"missing shell", "#!" + dir + "qmsh -x\n", true, qm::ProgramState::BadInterpreter,
       "its #! line names the interpreter " + dir + "qmsh, which does not exist"},
      {"plain shell", "#!" + dir + "plain\n", true, qm::ProgramState::BadInterpreter,
       "its #! line names the interpreter " + dir + "plain, which is not an executable file"},
      {"folder shell", "#!" + dir + "\n", true, qm::ProgramState::BadInterpreter,
       "its #! line names the interpreter " + dir + ", which is not an executable file"},
      {"unrunnable windows script", "#!/bin/sh\r\n", false, qm::ProgramState::NotExecutable, ""},
      {"missing", "", false, qm::ProgramState::Missing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + c.name;
    if (!c.content.empty()) {
      std::ofstream(path, std::ios::binary) << c.content;
      fs::permissions(path, c.executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
    const qm::ProgramProbe probe = qm::ProbeProgram(path);
    EXPECT_EQ(probe.state, c.state);
    EXPECT_EQ(probe.interpreterFault, c.fault);
  }
  EXPECT_EQ(qm::ProbeProgram(dir).state, qm::ProgramState::Folder);
}
