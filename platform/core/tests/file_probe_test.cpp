/*
 * Checks two things: the escaping of raw bytes before they are shown in a terminal, and
 * ProbeProgram, which judges whether a file could start as a program before anything is spawned.
 * ProbeProgram takes a path and a ProgramHost (a binfmt_misc folder and a search PATH). It returns
 * a ProgramState and a fault text that says why the system would refuse the file. Each test builds
 * its own scripts, interpreters and binfmt folders in a fresh temporary folder, so files elsewhere
 * on the machine cannot change the answers.
 */
#include "platform/core/FileProbe.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

// Terminal controls become \xHH in upper-case hex, and so does every byte that is not part of
// well-formed UTF-8. This covers ESC, BEL, NUL, DEL, CR and C1 characters encoded as UTF-8. Tab,
// newline and valid characters of any length pass unchanged, and an empty text stays empty.
TEST(EscapeForTerminal, WritesTerminalControlsAndBytesOutsideUtf8AsHex) {
  struct Case {
    std::string bytes, escaped;
  } cases[] = {
      {"QM\x1B]0;x\a1", "QM\\x1B]0;x\\x071"},
      {"86\x1B[2J1", "86\\x1B[2J1"},
      {std::string("a\0b\x1F\x7F", 5), "a\\x00b\\x1F\\x7F"},
      // '\n' and tabs stay, as do well-formed characters of any length; '\r' would let the
      // text overwrite its line.
      {"v1\tA\r\n", "v1\tA\\x0D\n"},
      {"86\r99", "86\\x0D99"},
      // C1 controls as UTF-8, each byte (U+009B starts an escape sequence on some
      // terminals); U+00A0 is no control.
      {"SN\xC2\x9B" "2J", "SN\\xC2\\x9B2J"},
      {"\xC2\x80\xC2\x9F\xC2\xA0", "\\xC2\\x80\\xC2\\x9F\xC2\xA0"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB6 ~", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB6 ~"},
      // Bytes that are no UTF-8: a Latin-1 letter, a cut sequence, an overlong slash.
      {"caf\xE9", "caf\\xE9"},
      {"\xE2\x82", "\\xE2\\x82"},
      {"\xC0\xAF", "\\xC0\\xAF"},
      {"", ""},
  };
  // The failure message shows the expected text, not the raw bytes, so no control reaches the
  // terminal that shows the test output.
  for (const Case& c : cases) EXPECT_EQ(qm::EscapeForTerminal(c.bytes), c.escaped) << c.escaped;
  // Paths are only kept to UTF-8: their controls are theirs.
  EXPECT_EQ(qm::EscapeNonUtf8("a\x1B\r\xC2\x9B\xE9"), "a\x1B\r\xC2\x9B\\xE9");
}

// Each case writes one file, sets its mode, and compares both the state and the exact fault text.
// The host points binfmt_misc at a folder that is never created, so a file of unknown kind gets
// the fault that no handler is enabled.
TEST(ProbeProgram, AScriptIsJudgedByTheInterpreterItsFirstLineNames) {
  const std::string dir = qmtest::MakeTempDir("qm_probe");
  // The fault writes the carriage return as a backslash and an r, so the invisible line end shows
  // up in the message.
  const std::string windowsEnds =
      "its #! line names the interpreter /bin/sh\\r, which does not exist: the line ends in \\r (Windows line ends); "
      "save the script with Unix line ends";
  // A readable file without execute permission, named later as an interpreter that is not
  // executable.
  std::ofstream(dir + "plain") << "not a program\n";
  // env and a program on the PATH the loader gets, both of this folder.
  const std::string env = dir + "tools/env";
  // Both files are executable scripts, so they pass as interpreters. For env, the probe goes on to
  // read the words after it on the #! line and looks for the program env would start.
  for (const std::string& program : {env, dir + "bin/qmtool"}) {
    fs::create_directories(fs::path(program).parent_path());
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
  }
  // dir/bin is the only folder on this PATH, so qmtool is found there and qm-no-such-tool is found
  // nowhere.
  const qm::ProgramHost host{dir + "no_binfmt", dir + "bin"};
  const std::string missingTool =
      "its #! line has " + env + " start qm-no-such-tool, which is not a program in any folder of the PATH";
  // env with no program starts the script itself, again and again.
  const std::string noProgram = "its #! line names " + env + " but no program for it to start";
  // An empty content writes no file, which gives the Missing case. The executable flag chooses
  // between owner_all and read-write only.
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
      {"bare #!", "#! \t\nexit 0\n", true, qm::ProgramState::BadInterpreter, "its #! line names no interpreter"},
      {"no #!", "exit 0\n", true, qm::ProgramState::UnknownFormat,
       "it is neither an ELF program nor a script starting with #!, and no binfmt_misc handler is enabled to start it"},
      {"env", "#!" + env + " qmtool\n", true, qm::ProgramState::Runnable, ""},
      {"env -S", "#!" + env + " -S qmtool -e\n", true, qm::ProgramState::Runnable, ""},
      {"env -S with variables", "#!" + env + " -S A=1 B=2 qmtool -e\n", true, qm::ProgramState::Runnable, ""},
      {"env missing tool", "#! " + env + " qm-no-such-tool \n", true, qm::ProgramState::BadInterpreter, missingTool},
      {"env -S missing tool", "#!" + env + " -S A=1 qm-no-such-tool -x\n", true, qm::ProgramState::BadInterpreter,
       missingTool},
      {"env one word", "#!" + env + " qmtool -e\n", true, qm::ProgramState::BadInterpreter,
       "its #! line has " + env + " start qmtool -e, which is not a program in any folder of the PATH: all that "
       "follows the interpreter reaches it as one word (env -S splits it)"},
      {"env windows script", "#!" + env + " qmtool\r\n", true, qm::ProgramState::BadInterpreter,
       "its #! line has " + env + " start qmtool\\r, which is not a program in any folder of the PATH: the line "
       "ends in \\r (Windows line ends); save the script with Unix line ends"},
      {"env alone", "#!" + env + "\n", true, qm::ProgramState::BadInterpreter, noProgram},
      {"env -S alone", "#!" + env + " -S\n", true, qm::ProgramState::BadInterpreter, noProgram},
      {"env -S with variables only", "#!" + env + " -S A=1 PATH=/opt/qm\n", true, qm::ProgramState::BadInterpreter,
       noProgram},
      {"env -S with options only", "#!" + env + " -S -i -u HOME - A=1\n", true, qm::ProgramState::BadInterpreter,
       noProgram},
      {"env -", "#!" + env + " -\n", true, qm::ProgramState::BadInterpreter, noProgram},
      {"env -u NAME", "#!" + env + " -u HOME\n", true, qm::ProgramState::BadInterpreter, noProgram},
      // One word: a variable whose value holds the rest.
      {"env variable", "#!" + env + " A=1 qmtool\n", true, qm::ProgramState::BadInterpreter, noProgram},
      // Forms of env not judged here.
      {"env option", "#!" + env + " -i qm-no-such-tool\n", true, qm::ProgramState::Runnable, ""},
      {"env -u taking the script", "#!" + env + " -u\n", true, qm::ProgramState::Runnable, ""},
      {"env -S option and tool", "#!" + env + " -S -i qm-no-such-tool\n", true, qm::ProgramState::Runnable, ""},
      {"env -S other option", "#!" + env + " -S -C /opt\n", true, qm::ProgramState::Runnable, ""},
      {"env own PATH", "#!" + env + " -S PATH=/opt/qm qm-no-such-tool\n", true, qm::ProgramState::Runnable, ""},
      {"env expansion", "#!" + env + " -S ${QM_TOOL}\n", true, qm::ProgramState::Runnable, ""},
      {"env path", "#!" + env + " /opt/qm/qm-no-such-tool\n", true, qm::ProgramState::Runnable, ""},
      {"unrunnable windows script", "#!/bin/sh\r\n", false, qm::ProgramState::NotExecutable, ""},
      {"missing", "", false, qm::ProgramState::Missing, ""},
  };
  // Each case writes its own file, named after the case, into the same folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + c.name;
    if (!c.content.empty()) {
      std::ofstream(path, std::ios::binary) << c.content;
      // The mode is judged before the #! line. A script with CR line ends that is not executable
      // is therefore NotExecutable, with an empty fault.
      fs::permissions(path, c.executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
    // The fault is compared in full, including the empty text for Runnable, NotExecutable and
    // Missing.
    const qm::ProgramProbe probe = qm::ProbeProgram(path, host);
    EXPECT_EQ(probe.state, c.state);
    EXPECT_EQ(probe.fault, c.fault);
  }
  // With the default host, a folder is reported as Folder, apart from missing or unrunnable files.
  EXPECT_EQ(qm::ProbeProgram(dir).state, qm::ProgramState::Folder);
}

// env looks for its program on the PATH the loader inherits; an entry relative to the
// loader's working folder leaves the answer open.
TEST(ProbeProgram, EnvSearchesThePathTheProgramGets) {
  // The loader's #! line names /usr/bin/env with qmtool, and qmtool exists only in dir/bin. The
  // answer therefore rests on the PATH the host passes.
  const std::string dir = qmtest::MakeTempDir("qm_probe");
  fs::create_directories(dir + "bin");
  std::ofstream(dir + "bin/qmtool") << "#!/bin/sh\n";
  const std::string script = dir + "loader";
  std::ofstream(script) << "#!/usr/bin/env qmtool\n";
  for (const std::string& program : {dir + "bin/qmtool", script}) fs::permissions(program, fs::perms::owner_all);
  // A searchPath of nullopt stands for an unset PATH. The case name gives /bin:/usr/bin for that
  // case, and qmtool lies in neither folder.
  struct Case {
    const char* name;
    std::optional<std::string> searchPath;
    qm::ProgramState state;
  } cases[] = {
      {"on the PATH", "/nowhere:" + dir + "bin", qm::ProgramState::Runnable},
      {"not on the PATH", "/nowhere:" + dir, qm::ProgramState::BadInterpreter},
      {"PATH unset: /bin:/usr/bin", std::nullopt, qm::ProgramState::BadInterpreter},
      {"a relative entry", "/nowhere:bin", qm::ProgramState::Runnable},
      {"an empty entry", "/nowhere:", qm::ProgramState::Runnable},
  };
  // A relative or empty PATH entry would be resolved against the loader's working folder, which
  // the probe does not know. Those cases come out Runnable instead of refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qm::ProbeProgram(script, {dir + "no_binfmt", c.searchPath}).state, c.state);
  }
}

// A file of no kind the system knows starts only through a binfmt_misc handler: with
// one enabled (binfmt_misc too), it is left to the system.
TEST(ProbeProgram, AFileOfNoKnownKindIsLeftToAnEnabledBinfmtHandler) {
  // The file starts with bytes that are neither ELF nor #!, so only a binfmt_misc handler could
  // start it.
  const std::string dir = qmtest::MakeTempDir("qm_probe");
  const std::string program = dir + "BinLoader.exe";
  std::ofstream(program) << "MZ\x90";
  fs::permissions(program, fs::perms::owner_all);
  // status holds binfmt_misc's own switch, and each entry is a handler file whose first line reads
  // enabled or disabled. Runnable needs both the switch and at least one handler enabled. An empty
  // register file alone gives UnknownFormat.
  struct Case {
    const char* name;
    std::string status;  // "": no status file
    std::vector<std::pair<std::string, std::string>> entries;
    qm::ProgramState state;
  } cases[] = {
      {"no binfmt_misc", "", {}, qm::ProgramState::UnknownFormat},
      {"no handler", "enabled", {{"register", ""}}, qm::ProgramState::UnknownFormat},
      {"a disabled handler", "enabled", {{"pe-runner", "disabled\ninterpreter /opt/qm/pe-runner\n"}},
       qm::ProgramState::UnknownFormat},
      {"binfmt_misc disabled", "disabled", {{"pe-runner", "enabled\ninterpreter /opt/qm/pe-runner\n"}},
       qm::ProgramState::UnknownFormat},
      {"an enabled handler", "enabled\n",
       {{"jar", "disabled\n"}, {"pe-runner", "enabled\ninterpreter /opt/qm/pe-runner\n"}}, qm::ProgramState::Runnable},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own numbered binfmt folder, so files from an earlier case cannot leak
    // into the next.
    const std::string binfmt = dir + "binfmt" + std::to_string(n++);
    fs::create_directories(binfmt);
    if (!c.status.empty()) std::ofstream(binfmt + "/status") << c.status;
    for (const auto& [name, text] : c.entries) std::ofstream(binfmt + "/" + name) << text;
    // The PATH plays no part here, since the file has no #! line.
    EXPECT_EQ(qm::ProbeProgram(program, {binfmt, "/bin"}).state, c.state);
  }
}

// A binfmt_misc folder that cannot be read cannot tell of a handler: the file stays
// refused, and the fault says what could not be read and why.
TEST(ProbeProgram, AnUnreadableBinfmtFolderIsToldWithTheReason) {
  // Each case points the host at a binfmt path that fails in a different way. The fault adds the
  // failing path and the system's error text after the usual unknown-format fault.
  const std::string dir = qmtest::MakeTempDir("qm_probe");
  const std::string program = dir + "BinLoader.exe";
  std::ofstream(program) << "MZ\x90";
  fs::permissions(program, fs::perms::owner_all);
  std::ofstream(dir + "plain") << "enabled\n";
  // Builds a binfmt folder that would enable a handler if it could be read, then narrows its mode.
  // Only the failure to read it can then make the answer UnknownFormat.
  const auto binfmtWith = [&](const std::string& name, fs::perms perms) {
    const std::string binfmt = dir + name;
    fs::create_directories(binfmt);
    std::ofstream(binfmt + "/status") << "enabled\n";
    std::ofstream(binfmt + "/pe-runner") << "enabled\ninterpreter /opt/qm/pe-runner\n";
    fs::permissions(binfmt, perms);
    return binfmt;
  };
  // rootReadsIt marks cases that rest on permission bits. A path that runs through a plain file
  // fails for root as well.
  struct Case {
    const char* name;
    std::string binfmt, unreadable;
    bool rootReadsIt;
  } cases[] = {
      {"a path through a file", dir + "plain/binfmt_misc", dir + "plain/binfmt_misc/status: Not a directory", false},
      {"a folder this user may not search", binfmtWith("closed", fs::perms::none),
       dir + "closed/status: Permission denied", true},
      {"a folder this user may not list", binfmtWith("unlisted", fs::perms::owner_exec),
       dir + "unlisted: Permission denied", true},
  };
  // With no rights, even status cannot be opened, so the fault names that file. With search right
  // alone, files open but the folder cannot be listed, so the fault names the folder itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Root reads every folder whatever its mode.
    if (c.rootReadsIt && geteuid() == 0) continue;
    const qm::ProgramProbe probe = qm::ProbeProgram(program, {c.binfmt, "/bin"});
    EXPECT_EQ(probe.state, qm::ProgramState::UnknownFormat);
    EXPECT_EQ(probe.fault,
              "it is neither an ELF program nor a script starting with #!, and binfmt_misc cannot be read to tell "
              "whether a handler is enabled to start it: " + c.unreadable);
  }
  // Gives the owner full rights back, because a folder without read or search right cannot be
  // emptied by its owner.
  fs::permissions(dir + "closed", fs::perms::owner_all);
  fs::permissions(dir + "unlisted", fs::perms::owner_all);
}
