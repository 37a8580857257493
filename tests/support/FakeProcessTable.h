// A process table the test writes itself: <root>/proc under a temporary machine root set
// as QUENMARK_DEVICE_ROOT, so no other program on the machine shows up in it. The
// previous root comes back when the table goes.
#pragma once
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace qmtest {

class FakeProcessTable {
public:
  FakeProcessTable() : m_root(MakeTempDir("qm_proc")) {
    if (const char* old = std::getenv("QUENMARK_DEVICE_ROOT")) m_previous = old;
    std::filesystem::create_directories(m_root + "proc");
    ::setenv("QUENMARK_DEVICE_ROOT", m_root.c_str(), 1);
  }
  ~FakeProcessTable() {
    if (m_previous)
      ::setenv("QUENMARK_DEVICE_ROOT", m_previous->c_str(), 1);
    else
      ::unsetenv("QUENMARK_DEVICE_ROOT");
  }
  FakeProcessTable(const FakeProcessTable&) = delete;
  FakeProcessTable& operator=(const FakeProcessTable&) = delete;

  // A program whose executable is `exePath` (the file need not exist). The entry is
  // the program's id, or any other name the kernel puts there ("self", "sys"...).
  void AddProgram(int pid, const std::string& exePath) { AddProgram(std::to_string(pid), exePath); }
  void AddProgram(const std::string& entry, const std::string& exePath) {
    std::filesystem::create_directories(Folder(entry));
    std::filesystem::create_symlink(exePath, Folder(entry) + "/exe");
  }
  // A program not ours to inspect: only the kernel's short name is readable.
  void AddForeignProgram(int pid, const std::string& shortName) {
    std::filesystem::create_directories(Folder(std::to_string(pid)));
    std::ofstream(Folder(std::to_string(pid)) + "/comm") << shortName << '\n';
  }
  void Remove(int pid) { std::filesystem::remove_all(Folder(std::to_string(pid))); }
  // The table gone altogether (a machine root without a proc folder).
  void RemoveAll() { std::filesystem::remove_all(m_root + "proc"); }

private:
  std::string Folder(const std::string& entry) const { return m_root + "proc/" + entry; }
  std::string m_root;
  std::optional<std::string> m_previous;
};

}  // namespace qmtest
