// What a stand-in loader prints: plain lines, percentages and the failure line. Every
// line is flushed at once, since the engine reads the output as it comes.
#pragma once
#include <string>

namespace loaders {

// Lines other than the failure line name no folders: the engine takes "fail" in any
// letter case anywhere in the output for the failure mark, and a folder name may hold it.
class LoaderOutput {
public:
  explicit LoaderOutput(std::string tool) : m_tool(std::move(tool)) {}
  void Line(const std::string& text) const;
  // "NN.NN%" on a line of its own. The engine takes only the first percentage of each
  // read, so the line waits (briefly) until the previous output has been read.
  void Percent(double value) const;
  // The failure line, holding "FAIL"; returns the exit code to end with.
  int Fail(const std::string& why) const;

private:
  std::string m_tool;
};

}  // namespace loaders
