#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DosFixture.h"
#include "app/Entry.h"
#include "base/ProgramObjects.h"

namespace {

const char* const UsageText =
    "\nUsage: Tolvex <Option1 Option2 ...>\n"
    "\t/ALL     - Set all flags\n"
    "\t/C       - For BIOS QT Aging\n"
    "\t/X       - For Burnning BIOS Without Checking\n"
    "\t/ME      - For Updating ME Driver\n"
    "\t/S       - Running Silent\n"
    "\t/GBE     - For Intel Lan Firmware\n"
    "\t/HOLE    - For Burning Special Data\n"
    "\t/ROM:XXX - Assign a ROM file\n"
    "\t/NR      - Don't reboot after process done\n";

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
