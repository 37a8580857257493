// The application object: one instance at a time, then the host dialog.
#pragma once
#include <string>
#include <vector>

class CQuenmarkApp {
public:
  // Runs the program with its arguments (without the program name) and returns the exit
  // status. A second instance ends at once, silently.
  int InitInstance(const std::vector<std::string>& arguments);
  // The host dialog run with the command line, after the engine's workflows are
  // registered; the exit status.
  static int RunDialog(const std::vector<std::string>& arguments);

  static constexpr const char* kInstanceLockName = "Quenmark_Instance";
};
