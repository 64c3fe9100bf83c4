/*
 * Tests that ConsoleStream, once attached to Console, sends text to redirected standard output, to
 * the simulated screen in colour, and to an optional log file. Manipulators switch colour, screen
 * and log. Destroying the stream puts the console's former buffer back.
 */
#include <gtest/gtest.h>

#include <string>

#include "DosFixture.h"
#include "app/ConsoleManipulators.h"
#include "app/ConsoleStream.h"
#include "base/Console.h"
#include "base/Create.h"
#include "base/OutStream.h"

namespace {

class ConsoleStreamTest : public ConsoleFixture {
protected:
    std::string LogText(const std::string& name) {
        std::vector<uint8_t> bytes = ReadHostFile(name);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(ConsoleStreamTest, RedirectedOutputGetsConsoleTextWithoutColourAndTheScreenInColour) {
    // With standard output not a terminal, text goes to out without colour and also to the screen
    // in colour.
    Start(/*stdoutIsTerminal=*/false);
    Attach();
    EXPECT_TRUE(TheConsoleStream->Redirected);
    Console() << SetColour(14) << "Tolvex "
              << "v1.0.24" << SetColour(7);
    Printf("\n\r");
    Console() << "Done" << Endl;
    EXPECT_EQ(out.str(), "Tolvex v1.0.24\n\rDone\n");
    // Formatted output, its line end included, does not reach the screen.
    EXPECT_EQ(screen->RowText(0), "Tolvex v1.0.24Done");
    EXPECT_EQ(screen->RowText(1), "");
    EXPECT_EQ(screen->Cell(0, 0).attribute, 0x0E);
    EXPECT_EQ(screen->Cell(0, 13).attribute, 0x0E);
    // Colour 14 covers the 14 characters "Tolvex v1.0.24" (columns 0 to 13); colour 7 starts at
    // column 14.
    EXPECT_EQ(screen->Cell(0, 14).attribute, 0x07);
}

TEST_F(ConsoleStreamTest, ScreenOutputGetsEachCharacterOnce) {
    Start(/*stdoutIsTerminal=*/true);
    Attach();
    EXPECT_FALSE(TheConsoleStream->Redirected);
    // WriteInColour colours only its own text and then returns to 7. SetBackground(1) puts 1 in
    // the high nibble, giving 0x17.
    Console() << WriteInColour(12, "FAIL") << " and " << SetBackground(1) << "more" << Endl;
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(screen->RowText(0), "FAIL and more");
    EXPECT_EQ(screen->RowText(1), "");
    EXPECT_EQ(screen->Cell(0, 0).attribute, 0x0C);
    EXPECT_EQ(screen->Cell(0, 4).attribute, 0x07);
    EXPECT_EQ(screen->Cell(0, 9).attribute, 0x17);
    EXPECT_EQ(screen->CursorRow(), 1);
}

TEST_F(ConsoleStreamTest, DestroyingGivesTheConsoleItsBufferBack) {
    StreamBuffer* former = Console().rdbuf();
    Attach();
    EXPECT_EQ(Console().rdbuf(), TheConsoleStream);
    Destroy(TheConsoleStream);
    TheConsoleStream = nullptr;
    EXPECT_EQ(Console().rdbuf(), former);
    // With the buffer given back, the manipulators have no effect: only the plain text and its
    // line end reach out.
    Console() << SetColour(12) << "plain" << SetColour(7) << ScreenOff << LogOn << Endl;
    EXPECT_EQ(out.str(), "plain\n");
    EXPECT_EQ(screen->RowText(0), "");
}

TEST_F(ConsoleStreamTest, ScreenAndLogSwitches) {
    Start(/*stdoutIsTerminal=*/true);
    Attach();
    EXPECT_FALSE(TheConsoleStream->LogEnabled);
    // "a" comes before the log opens, "c" is written while the log is off, and "d" while the
    // screen is off, so the screen gets "abce" and the log gets "bde".
    Console() << "a" << OpenLog("C:\\RUN.LOG") << "b" << LogOff << "c" << LogOn << ScreenOff << "d" << ScreenOn << "e"
              << Endl;
    EXPECT_EQ(screen->RowText(0), "abce");
    EXPECT_EQ(LogText("RUN.LOG"), "bde\r\n"); // a text-mode file

    // Output alone empties the log when it is opened again; append keeps it.
    Console() << OpenLog("C:\\RUN.LOG") << "x" << Endl;
    EXPECT_EQ(LogText("RUN.LOG"), "x\r\n");
    Console() << OpenLog("C:\\RUN.LOG", std::ios_base::app) << "y" << Endl;
    Destroy(TheConsoleStream);
    TheConsoleStream = nullptr;
    EXPECT_EQ(LogText("RUN.LOG"), "x\r\ny\r\n");
    EXPECT_EQ(out.str(), "");
}

TEST_F(ConsoleStreamTest, CreatedWithALog) {
    // The log is opened in binary mode, so its line end stays a single line feed instead of the CR
    // LF of text mode.
    TheConsoleStream = Create<ConsoleStream>("C:\\TOOLS\\A.LOG", std::ios_base::binary);
    ASSERT_NE(TheConsoleStream, nullptr);
    EXPECT_TRUE(TheConsoleStream->LogEnabled);
    Console() << "logged" << Endl;
    EXPECT_EQ(out.str(), "logged\n");
    Destroy(TheConsoleStream);
    TheConsoleStream = nullptr;
    EXPECT_EQ(LogText("TOOLS/A.LOG"), "logged\n");
}

} // namespace
