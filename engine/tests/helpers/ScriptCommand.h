// The scripted stand-in loader (loader_script, beside the test executables) as a loader
// command: its steps are one argument each (a step holds no blank).
#pragma once
#include "engine/LoaderCommands.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

#include <sstream>
#include <string>

inline LoaderCommand ScriptCommand(const std::string& steps) {
  const std::string program = qm::ExecutableDir() + "loader_script";
  LoaderCommand command{{qm::Utf8ToWide(program)}, qm::Utf8ToWide(program + " " + steps)};
  std::istringstream in(steps);
  for (std::string step; in >> step;) command.argv.push_back(qm::Utf8ToWide(step));
  return command;
}
