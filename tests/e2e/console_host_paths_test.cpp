// The console against a simulated module with the tool, the package and the working
// folder where a user may have them: folders whose names hold blanks, quotes and " -s ",
// stray files beside the package, and hosts that lack what the loaders need.
#include "tests/e2e/console_support.h"

#include <filesystem>
#include <functional>

using namespace console_e2e;
namespace fs = std::filesystem;

namespace {

// This success banner marks a whole-package update.
const std::string kSucceeded = "  ********************  WholePackageUpdate SUCCEED  ********************\n";

// The file is read as raw bytes; a missing file gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

class ConsoleHostPaths : public ConsoleTest {
protected:
  // The programs as the build lays them out, copied into `folder` and run from there.
  void InstallToolIn(const std::string& folder) {
    // File names are appended to m_binDir directly, so `folder` must end with a separator, as the
    // callers' trailing "/" does.
    m_binDir = folder;
    fs::create_directories(m_binDir);
    for (const char* file : {"Quenmark", "ATSettings.ini", "ProtocolServer.exe", "BinLoader.exe"})
      fs::copy_file(Modsim::BinDir() + file, m_binDir + file);
    // MTK_Flash_Tool is a folder, so it is copied with everything under it.
    fs::copy(Modsim::BinDir() + "MTK_Flash_Tool", m_binDir + "MTK_Flash_Tool", fs::copy_options::recursive);
  }
  // The project's firmware package in `folder`.
  std::string PackageIn(const std::string& folder) {
    // The returned path assumes the firmware fixture holds prog_firehose_nand.mbn at its top
    // level.
    fs::copy(Fixture("firmware"), folder, fs::copy_options::recursive);
    return folder + "/prog_firehose_nand.mbn";
  }
  // The update log is read from the working folder, not from the tool's folder.
  std::string Log() const { return ReadText(WorkDir() + "/WholePKUpdate.log"); }
};

TEST_F(ConsoleHostPaths, ToolAndPackageInFoldersWithBlanksQuotesAndDashS) {
  struct Row {
    const char* name;
    std::string tool;  // "" for the build's folder
    std::string package;
  } rows[] = {
      {"the package's folder", "", "fw -s \"x\" 1"},
      {"both folders", (m_dir / "my \"q\" tools/").string(), "fw -s \"x\" 2"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.tool.empty()) InstallToolIn(row.tool);
    // The build's folder must end in a separator as well, since the log check appends
    // "ProtocolServer.exe" to it.
    const std::string tool = row.tool.empty() ? Modsim::BinDir() : row.tool;
    const std::string folder = (m_dir / row.package).string();
    const std::string prog = PackageIn(folder);
    // The old log is removed so Log() holds only this row's run.
    fs::remove(WorkDir() + "/WholePKUpdate.log");
    Modsim sim({}, kClockSpeed);
    ASSERT_TRUE(sim.Ready());

    ToolRun run = Run({"-p=3", "-m=2", "-f=" + prog});

    EXPECT_EQ(run.status, kDone) << run.output;
    EXPECT_TRUE(run.Says(kSucceeded)) << run.output;
    const std::string journal = sim.Journal();
    // Each loader step must appear in the simulator's journal, in this run.
    for (const char* step : {"qdloader: sahara short handshake", "qdloader: read efs2", "qdloader: erase all",
                             "qdloader: program modem", "qdloader: patch sector", "qdloader: reset"})
      EXPECT_NE(journal.find(step), std::string::npos) << step << "\n" << journal;
    // The log shows each command line as its form reads, quotes around the paths.
    const std::string log = Log();
    // The log must show the loader's full path under the row's tool folder, including the quotes
    // in its name.
    EXPECT_NE(log.find("[info] command:" + tool + "ProtocolServer.exe -p "), std::string::npos) << log;
    // The package path must appear in quotes after " -s ", even though the folder name itself
    // holds " -s ".
    EXPECT_NE(log.find(" -s \"13:" + prog + "\""), std::string::npos) << log;
    // The --sendxml path is written without quotes, while --search_path gets quotes around the
    // same folder.
    EXPECT_NE(log.find("--sendxml=" + folder + "/FHLoaderErase.xml --search_path=\"" + folder + "\""),
              std::string::npos)
        << log;
  }
}

TEST_F(ConsoleHostPaths, MediaTekPackageInAFolderWithABlank) {
  InstallToolIn((m_dir / "my tools/").string());
  const std::string folder = (m_dir / "mtk pkg").string();
  fs::copy(Fixture("firmware/mtk"), folder, fs::copy_options::recursive);
  // The simulator acts as a MediaTek module for this run.
  Modsim sim({"--family", "mediatek"}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());

  ToolRun run = Run({"-m=1", "-f=" + folder + "/flash.xml"});

  EXPECT_EQ(run.status, kDone) << run.output;
  EXPECT_NE(sim.Journal().find("mtk: download done"), std::string::npos) << sim.Journal() << Log();
}

TEST_F(ConsoleHostPaths, AStrayFileBesideTheListsIsNotSentAsOne) {
  const std::string prog = PackageIn((m_dir / "fw").string());
  // The stray XML sits beside the real lists, in the same folder.
  std::ofstream((m_dir / "fw/dispatch_notes.xml").string()) << "<notes/>\n";
  Modsim sim({}, kClockSpeed);
  ASSERT_TRUE(sim.Ready());

  ToolRun run = Run({"-p=3", "-m=1", "-f=" + prog});

  EXPECT_EQ(run.status, kDone) << run.output;
  EXPECT_NE(sim.Journal().find("qdloader: patch sector"), std::string::npos) << sim.Journal();
  // The patch list is passed by its bare name, and the stray file's name must not appear anywhere
  // in the log.
  EXPECT_NE(Log().find("--sendxml=patch_p4k_b256k.xml"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("dispatch_notes"), std::string::npos) << Log();
}

// What the host lacks for the loaders is found before the module is switched.
TEST_F(ConsoleHostPaths, LoadersAndFoldersTheRunWouldLackAreRefusedBeforeTheSwitch) {
  const std::string prog = PackageIn((m_dir / "fw").string());
  InstallToolIn((m_dir / "tool/").string());
  const std::string tool = m_binDir;
  // BinLoader.exe replaced by a wrapper that starts the real one, as `text` writes it.
  const auto wrapBinLoader = [&](const std::string& text) {
    return [&tool, text] {
      fs::rename(tool + "BinLoader.exe", tool + "BinLoader.real");
      std::ofstream(tool + "BinLoader.exe", std::ios::binary) << text;
      // The wrapper is made executable; the real loader is kept as BinLoader.real, which the
      // wrapper starts through "$0.real".
      fs::permissions(tool + "BinLoader.exe", fs::perms::owner_all);
    };
  };
  // Renaming the real loader back replaces the wrapper file.
  const auto unwrapBinLoader = [&] { fs::rename(tool + "BinLoader.real", tool + "BinLoader.exe"); };
  struct Row {
    const char* name;
    // Each row has its own change and its own undo, so a row's breakage does not carry over into
    // the next row.
    std::function<void()> change, undo;
    std::string fault;
  } rows[] = {
      {"no BinLoader.exe", [&] { fs::rename(tool + "BinLoader.exe", tool + "BinLoader.off"); },
       [&] { fs::rename(tool + "BinLoader.off", tool + "BinLoader.exe"); },
       "Loader " + tool + "BinLoader.exe does not exist"},
      {"a ProtocolServer.exe that cannot run",
       [&] { fs::permissions(tool + "ProtocolServer.exe", fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::remove); },
       [&] { fs::permissions(tool + "ProtocolServer.exe", fs::perms::owner_exec, fs::perm_options::add); },
       "Loader " + tool + "ProtocolServer.exe is not executable (permission denied)"},
      {"a BinLoader.exe wrapper with Windows line ends", wrapBinLoader("#!/bin/sh\r\nexec \"$0.real\" \"$@\"\r\n"),
       unwrapBinLoader,
       "Loader " + tool + "BinLoader.exe cannot start: its #! line names the interpreter /bin/sh\\r, which does not "
       "exist: the line ends in \\r (Windows line ends); save the script with Unix line ends"},
      {"a BinLoader.exe wrapper with no #! line", wrapBinLoader("exec \"$0.real\" \"$@\"\n"), unwrapBinLoader,
       "Loader " + tool + "BinLoader.exe cannot start: it is neither an ELF program nor a script starting with #!, "
       "and no binfmt_misc handler is enabled to start it"},
      {"a BinLoader.exe wrapper with a bare #! line", wrapBinLoader("#!\nexec \"$0.real\" \"$@\"\n"), unwrapBinLoader,
       "Loader " + tool + "BinLoader.exe cannot start: its #! line names no interpreter"},
      {"a BinLoader.exe wrapper whose env finds no program",
       wrapBinLoader("#!/usr/bin/env qm-no-such-tool\nexec \"$0.real\" \"$@\"\n"), unwrapBinLoader,
       "Loader " + tool + "BinLoader.exe cannot start: its #! line has /usr/bin/env start qm-no-such-tool, which is "
       "not a program in any folder of the PATH"},
      // env would start the wrapper itself, again and again.
      {"a BinLoader.exe wrapper whose env has no program", wrapBinLoader("#!/usr/bin/env\nexec \"$0.real\" \"$@\"\n"),
       unwrapBinLoader,
       "Loader " + tool + "BinLoader.exe cannot start: its #! line names /usr/bin/env but no program for it to start"},
      {"a BinLoader.exe wrapper whose env -S has no program",
       wrapBinLoader("#!/usr/bin/env -S\nexec \"$0.real\" \"$@\"\n"), unwrapBinLoader,
       "Loader " + tool + "BinLoader.exe cannot start: its #! line names /usr/bin/env but no program for it to start"},
      {"a ZVAK file", [&] { std::ofstream(WorkDir() + "/ZVAK") << "x"; }, [&] { fs::remove(WorkDir() + "/ZVAK"); },
       WorkDir() + "/ZVAK is a file, not a folder: the NV backup writes its dumps into the folder ZVAK/ of the "
                   "working folder"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.change();
    Modsim sim({}, kClockSpeed);
    ASSERT_TRUE(sim.Ready());
    // Both port options must be refused with the same message.
    for (const char* port : {"-p=3", "-p=1"}) {
      ToolRun run = Run({port, "-m=2", "-f=" + prog});
      EXPECT_EQ(run.status, kRefused) << run.output;
      EXPECT_TRUE(run.Says("[Error]---->: " + row.fault + "!!! \nQuenmark: " + row.fault + "\n")) << run.output;
    }
    // No "download" entry in the journal shows the refusal came before the module was switched.
    EXPECT_EQ(sim.Journal().find("download"), std::string::npos) << sim.Journal();
    // The change is undone only after both runs of the row are done.
    row.undo();
  }
}
