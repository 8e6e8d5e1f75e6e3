// Every hook of the running program is set: the whole program's windows are built and started as the entry
// starts them, and no member of any hook set alive then may be empty (a hook that nothing sets does nothing
// in the running program). The sets and their members are found by themselves (HookSet), so a hook added
// later is covered without touching this test.
#include "chartprogram/common/HookSet.h"
#include "chartprogram/mainwindow/tests/ProgramWindowsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace orveld::mainwindowtest {
namespace {

class HookWiringTest : public ProgramWindowsTest {};

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

TEST_F(HookWiringTest, NoHookOfTheStartedProgramIsEmpty) {
    startUp(*form);
    // The main window's own sets (supervision, main tick, secondary timers, chart input, overlays ...) live.
    EXPECT_GE(LiveHookSetCount(), 20u);
    const std::vector<std::string> empty = EmptyHooksOfLiveSets();
    EXPECT_TRUE(empty.empty()) << empty.size() << " hooks are empty in the running program:" << joined(empty);
}

// A set of hooks is found only when it derives from HookSet: every struct of the program named ...Hooks must.
TEST(HookSetDeclarations, EveryHooksStructOfTheProgramIsAHookSet) {
    const std::regex declared(R"(^\s*struct\s+(\w+Hooks)\s*(:[^{]*)?\{)");
    std::vector<std::string> plain;
    int sets = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(ORVELD_SOURCE_DIR) + "/chartprogram")) {
        if (entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, declared)) continue;
            ++sets;
            if (m[2].str().find("HookSet<" + m[1].str() + ">") == std::string::npos)
                plain.push_back(entry.path().filename().string() + ": " + m[1].str());
        }
    }
    EXPECT_GE(sets, 20);
    EXPECT_TRUE(plain.empty()) << "not derived from HookSet<itself>:" << joined(plain);
}

}  // namespace
}  // namespace orveld::mainwindowtest
