/*
 * Checks the PASS and FAIL banners and the stage-check usage lines in two places: the plain text
 * on redirected standard output and the attributes left on the simulated text screen. After each
 * print the screen's attribute must be back at 0x07, so later text is unaffected.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "DosFixture.h"
#include "app/ConsoleStream.h"
#include "app/PrintBanners.h"
#include "app/PrintStageCheckUsage.h"
#include "base/Create.h"

namespace {

// Each banner is seven rows of '#' art indented by 16 blanks, then an empty line; kPass rows are
// 54 characters long and kFail rows 49.
const char kPass[] = "                ########     ###     ######   ######  \n"
                     "                ##     ##   ## ##   ##    ## ##    ## \n"
                     "                ##     ##  ##   ##  ##       ##       \n"
                     "                ########  ##     ##  ######   ######  \n"
                     "                ##        #########       ##       ## \n"
                     "                ##        ##     ## ##    ## ##    ## \n"
                     "                ##        ##     ##  ######   ######  \n"
                     "\n";

const char kFail[] = "                ########    ###    #### ##       \n"
                     "                ##         ## ##    ##  ##       \n"
                     "                ##        ##   ##   ##  ##       \n"
                     "                ######   ##     ##  ##  ##       \n"
                     "                ##       #########  ##  ##       \n"
                     "                ##       ##     ##  ##  ##       \n"
                     "                ##       ##     ## #### ######## \n"
                     "\n";

// Standard output redirected: the console stream's text reaches it without
// colour and the screen in colour.
using PrintBannersTest = ConsoleFixture;

TEST_F(PrintBannersTest, BannersAreTheirSevenLinesInTheirColourThenAnEmptyLine) {
    struct Case {
        void (*print)();
        const char* text;
        uint8_t attribute;
        int lineLength;
    } cases[] = {{PrintPassBanner, kPass, 0x0A, 54}, {PrintFailBanner, kFail, 0x0C, 49}};
    for (const Case& c : cases) {
        // Start rebuilds the DOS layer and the screen, so each banner begins on a blank screen at
        // row 0; Attach then creates a new console stream on them.
        Start(/*stdoutIsTerminal=*/false);
        out.str("");
        Attach();
        c.print();
        EXPECT_EQ(out.str(), c.text);
        // Column 15, the last indent blank, already carries the banner's attribute, and column 16
        // holds the first '#'.
        EXPECT_EQ(screen->Cell(0, 15).attribute, c.attribute);
        EXPECT_EQ(screen->Cell(0, 16).character, '#');
        EXPECT_EQ(screen->Cell(6, 16).attribute, c.attribute);
        EXPECT_EQ(screen->Attribute(), 0x07);
        // Seven art rows (0–6) and the empty row 7 leave the cursor on row 8.
        EXPECT_EQ(screen->CursorRow(), 8);
        std::vector<std::string> lines;
        std::istringstream printed(out.str());
        for (std::string line; std::getline(printed, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 8u);
        // getline splits the text on '\n', so the eight lines are the seven art rows and the final
        // empty one.
        for (int i = 0; i < 7; ++i) EXPECT_EQ(static_cast<int>(lines[i].size()), c.lineLength);
        EXPECT_EQ(lines[7], "");
        Detach();
    }
}

TEST_F(PrintBannersTest, StageCheckUsageLinesInWhite) {
    Attach();
    PrintStageCheckUsage();
    EXPECT_EQ(out.str(), "Pellam <action> <target> <option>\n"
                         "    action : Enter | Exit | Add | Report\n"
                         "    target : Passing | Stage | Patch | Event\n"
                         "    target : Passing | Stage | Patch | Event\n"
                         "    option : Code=#\n"
                         "# Auto generate report (Pellam.log)\n");
    // All six usage lines are drawn with attribute 0x0F.
    for (int row = 0; row < 6; ++row) EXPECT_EQ(screen->Cell(row, 0).attribute, 0x0F);
    EXPECT_EQ(screen->Attribute(), 0x07);
}

// Attach is not called, so the banner is printed with no console stream at all.
TEST_F(PrintBannersTest, WithoutConsoleStreamTheBannerStillReachesStandardOutput) {
    PrintFailBanner();
    EXPECT_EQ(out.str(), kFail);
}

} // namespace
