// The text screen: characters with the attribute of the colours in force,
// line control and scrolling, and the ANSI echo on a terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/TextScreen.h"

namespace {

// Each step sets both colours before its Put, so a cell's attribute is background times 16 plus
// text colour. For example, 14 on 0 gives 0x0E, 15 on 1 gives 0x1F, and 10 on 4 gives 0x4A. The
// "\n" step, 12 on 15, writes no cell that is checked.
TEST(ScreenTest, CellsTakeTheColoursInForce) {
    host::HostConsole console;
    std::ostringstream echo;
    console.out = &echo;
    host::TextScreen screen(console);
    struct Step {
        uint8_t text, background;
        const char* put;
    } steps[] = {{14, 0, "Tolvex "}, {7, 0, "v1"}, {15, 1, "!"}, {12, 15, "\n"}, {10, 4, "PASS"}};
    for (const Step& s : steps) {
        screen.SetTextColour(s.text);
        screen.SetBackground(s.background);
        screen.Put(s.put, std::string(s.put).size());
    }
    // Column 10 of row 0 is never written, yet it holds a blank with attribute 0x07, which is how
    // an untouched cell reads. RowText(0) still returns only the ten written characters.
    struct Cell {
        int row, column;
        char c;
        uint8_t attribute;
    } cells[] = {{0, 0, 'T', 0x0E},  {0, 6, ' ', 0x0E}, {0, 7, 'v', 0x07}, {0, 9, '!', 0x1F},
                 {0, 10, ' ', 0x07}, {1, 0, 'P', 0x4A}, {1, 3, 'S', 0x4A}};
    for (const Cell& c : cells) {
        EXPECT_EQ(screen.Cell(c.row, c.column).character, c.c) << c.row << "," << c.column;
        EXPECT_EQ(screen.Cell(c.row, c.column).attribute, c.attribute) << c.row << "," << c.column;
    }
    EXPECT_EQ(screen.RowText(0), "Tolvex v1!");
    // outIsTerminal is not set here, and the test expects no echo at all.
    EXPECT_EQ(echo.str(), "") << "not a terminal: nothing shown on the host";
}

// "\r" sends the cursor back to column 0, so X replaces 'a'. The tab from column 1 then blanks out
// "bc" and the columns up to 7, which puts Y at column 8.
TEST(ScreenTest, LineControlWrapAndScroll) {
    host::HostConsole console;
    host::TextScreen screen(console);
    screen.Put("abc\rX\tY", 7);
    EXPECT_EQ(screen.RowText(0), "X       Y") << "a tab writes blanks";
    std::string wide(81, 'w');
    screen.Put("\n", 1);
    // Starting at column 0 of row 1, the 81 characters fill all 80 columns and wrap the last one
    // onto row 2.
    screen.Put(wide.data(), wide.size());
    EXPECT_EQ(screen.RowText(1), std::string(80, 'w'));
    EXPECT_EQ(screen.RowText(2), "w");
    // From row 2, 23 newlines would pass row 24. The cursor stops at 24, and row 0 now holds the
    // 80 w's that were on row 1.
    for (int i = 0; i < 23; ++i) screen.Put("\n", 1);
    EXPECT_EQ(screen.CursorRow(), 24);
    EXPECT_EQ(screen.RowText(0), std::string(80, 'w')) << "scrolled up by two rows";
}

TEST(ScreenTest, TerminalEchoUsesAnsiColours) {
    host::HostConsole console;
    std::ostringstream echo;
    console.out = &echo;
    console.outIsTerminal = true;
    host::TextScreen screen(console);
    screen.SetTextColour(14);
    screen.SetBackground(1);
    screen.Put("Hi", 2);
    // Text colour 14 is sent as 93 and background 1 as 44, after a reset 0. A closing reset
    // follows the text.
    EXPECT_EQ(echo.str(), "\x1b[0;93;44mHi\x1b[0m");
}

} // namespace
