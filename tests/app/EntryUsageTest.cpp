/*
 * Runs the entry with /? among other arguments and expects status 1, exactly the usage text, and
 * no program-wide object left behind. Run puts the program path in front as argv[0] and ends argv
 * with a null pointer, the way a C main receives it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DosFixture.h"
#include "app/ArgList.h"
#include "app/ConsoleStream.h"
#include "app/Entry.h"
#include "hw/HardwareAccess.h"
#include "support/UsageText.h"

namespace {

class EntryUsageTest : public DosFixture {
protected:
    int Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "C:\\TOOLS\\TOLVEX.EXE");
        std::vector<char*> argv;
        for (std::string& a : arguments) argv.push_back(a.data());
        argv.push_back(nullptr);
        return ToolMain(static_cast<int>(arguments.size()), argv.data());
    }
};

// No machine is installed here: touching the hardware would crash.
TEST_F(EntryUsageTest, QuestionMarkPrintsOnlyTheUsageWhateverElseIsGiven) {
    // /? alone, after another switch, and in the middle of several: its position never matters.
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"/?"}, {"/S", "/?"}, {"/ROM:X.ROM", "/NR", "/?", "/ALL"}}) {
        out.str("");
        EXPECT_EQ(Run(line), 1);
        EXPECT_EQ(out.str(), UsageText);
        EXPECT_EQ(TheArgList, nullptr);
        EXPECT_EQ(TheHardware, nullptr);
        EXPECT_EQ(TheConsoleStream, nullptr);
    }
}

} // namespace
