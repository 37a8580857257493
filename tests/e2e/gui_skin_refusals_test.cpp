// Skins that lack a control the windows need, or hold it as another kind of control,
// are refused when the window starts: the program names the control and what it
// expected, and ends with status 2, as for a skin that cannot be loaded.
#include "tests/e2e/console_support.h"
#include "tests/support/Fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace console_e2e;

namespace {

class SkinRefusals : public ConsoleTest {
protected:
  // A copy of the program, its window module and its skins, with one skin file altered:
  // `from` replaced by `to` in it.
  void UseAlteredSkin(const std::string& file, const std::string& from, const std::string& to) {
    UsePrivateBinDir({});
    std::filesystem::copy_file(Modsim::BinDir() + "QuenmarkWindow.so", m_binDir + "QuenmarkWindow.so");
    std::filesystem::copy(Modsim::BinDir() + "skin", m_binDir + "skin", std::filesystem::copy_options::recursive);
    const std::string path = m_binDir + "skin/xml/" + file;
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
};

TEST_F(SkinRefusals, ASkinWithoutAControlOfTheKindTheWindowsNeedIsRefusedNamingIt) {
  struct Case {
    const char* file;
    const char* from;
    const char* to;
    const char* says;  // after "its skin <bin>skin/xml/<file> "
  } cases[] = {
      {"duilib.xml", "name=\"Opt_X_co\"", "name=\"Opt_X_col\"", "has no control named \"Opt_X_co\" (expected: any control)"},
      {"duilib.xml", "<Progress name=\"Update_progress\"", "<Label name=\"Update_progress\"",
       "has \"Update_progress\" as a LabelUI (expected: Progress)"},
      {"duilib_ComSelect.xml", "name=\"SelectPo_List\"", "name=\"SelectPoList\"",
       "has no control named \"SelectPo_List\" (expected: List)"},
      {"duilib_notify.xml", "<Button name=\"notify_okbtn\"", "<Label name=\"notify_okbtn\"",
       "has \"notify_okbtn\" as a LabelUI (expected: Button)"},
      {"duilib_notify.xml", "<Window", "<Window><Broken", "cannot be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.to);
    UseAlteredSkin(c.file, c.from, c.to);
    ToolRun run = Run({});
    EXPECT_EQ(run.status, kRefused) << run.output;
    EXPECT_TRUE(run.Says("The window is not available: its skin " + m_binDir + "skin/xml/" + c.file + " " + c.says))
        << run.output;
    std::filesystem::remove_all(m_binDir);
  }
}

}  // namespace
