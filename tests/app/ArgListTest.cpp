/*
 * Tests for ArgList, which is built from a program's argv and answers case-insensitive switch and
 * prefix lookups. Also tests EvaluateSwitches, which turns those arguments into RunOptions and the
 * flag bits read by FlashRequestFlags. CommandLine puts a program path in front of the given
 * arguments, so each case lists only the arguments the user types.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ArgList.h"
#include "app/FlashRequest.h"
#include "app/RunOptions.h"

namespace {

// Builds an ArgList from the arguments after argument 0.
struct CommandLine {
    explicit CommandLine(std::vector<std::string> arguments) : texts(std::move(arguments)) {
        // Argument 0 is the program path, which ArgList leaves out of Count and Args.
        texts.insert(texts.begin(), "C:\\TOOLS\\TOLVEX.EXE");
        // The pointers are taken only after the insert, so no later change to texts can move the
        // strings they point into.
        for (std::string& text : texts) pointers.push_back(text.c_str());
    }
    ArgList List() const { return ArgList(static_cast<int>(pointers.size()), pointers.data()); }

    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

TEST(ArgList, KeepsArgumentsAfterTheProgramPathAsTyped) {
    ArgList args = CommandLine({"/rom:c:\\Img\\New.rom", "/s"}).List();
    EXPECT_EQ(args.Count, 2);
    EXPECT_STREQ(args.Args[0].Text(), "/rom:c:\\Img\\New.rom");
    EXPECT_STREQ(args.Args[1].Text(), "/s");
    // Unused slots stay empty Strings of capacity 512.
    EXPECT_EQ(args.Args[2].Length(), 512);
    EXPECT_TRUE(args.Args[2].IsEmpty());
}

TEST(ArgList, NoArgumentsFindsNothing) {
    ArgList args = CommandLine({}).List();
    EXPECT_EQ(args.Count, 0);
    EXPECT_EQ(args.FindSwitch("/C"), -1);
    EXPECT_FALSE(args.HasSwitch(""));
    EXPECT_EQ(args.FindPrefix("/ROM:"), -1);
    EXPECT_STREQ(args.ValueAfterPrefix("/ROM:").Text(), "");
    EXPECT_STREQ(args.ArgWithPrefix("/ROM:").Text(), "");
    EXPECT_EQ(args.FindContaining("R"), -1);
    EXPECT_EQ(args.FindNotContaining("R"), -1);
}

TEST(ArgList, KeepsOnlyTheFirstSixteenArguments) {
    // Twenty arguments /A0../A19 are given; only /A0../A15 are kept, so /A16 is not found.
    std::vector<std::string> many;
    for (int i = 0; i < 20; ++i) many.push_back("/A" + std::to_string(i));
    ArgList args = CommandLine(many).List();
    EXPECT_EQ(args.Count, 16);
    EXPECT_EQ(args.FindSwitch("/A15"), 15);
    EXPECT_EQ(args.FindSwitch("/A16"), -1);
}

TEST(ArgList, LookupsIgnoreCaseAndMatchWholeArgumentsOrPrefixes) {
    ArgList args = CommandLine({"/SILENT", "/nrx", "/s", "/ROMNEW.ROM", "/rom:new.rom", "/Rom:second.rom"}).List();
    // FindSwitch matches whole arguments only. "/SILENT" at index 0 is passed over for "/s" at
    // index 2, and "/NR" does not match "/nrx".
    EXPECT_EQ(args.FindSwitch("/S"), 2);
    EXPECT_EQ(args.FindSwitch("/NR"), -1);
    // Index 3, "/ROMNEW.ROM", lacks the colon, so the first match is index 4; the later
    // "/Rom:second.rom" is not reached.
    EXPECT_EQ(args.FindPrefix("/ROM:"), 4);
    EXPECT_EQ(args.FindPrefix("/ROMNEW.ROM.TOO.LONG"), -1);
    EXPECT_EQ(CommandLine({"X/ROM:NEW.ROM", "a/rom:b"}).List().FindPrefix("/ROM:"), -1);
    EXPECT_STREQ(args.ArgWithPrefix("/rom:").Text(), "/rom:new.rom");
    // Index 3 is the first argument holding the text when case is ignored.
    EXPECT_EQ(args.FindContaining("new.ROM"), 3);
    EXPECT_EQ(args.FindNotContaining("/"), -1);
    // "/SILENT" at index 0 is the first argument without "ROM"; no argument lacks "/".
    EXPECT_EQ(args.FindNotContaining("ROM"), 0);
}

TEST(ArgList, ValueAfterPrefixKeepsCaseAndCutsThePrefixFromTheArgument) {
    ArgList args = CommandLine({"/rom:c:\\Img\\New.rom", "/ROM:other.rom"}).List();
    EXPECT_STREQ(args.ValueAfterPrefix("/ROM:").Text(), "c:\\Img\\New.rom");
    // The lookup cuts the prefix out of the stored argument itself, so a second call moves on to
    // the next match.
    EXPECT_STREQ(args.Args[0].Text(), "c:\\Img\\New.rom");
    // The first argument no longer starts with the prefix.
    EXPECT_STREQ(args.ValueAfterPrefix("/ROM:").Text(), "other.rom");
}

// One expected outcome: the flag bits and the RunOptions fields for a given argument list.
struct SwitchCase {
    std::vector<std::string> arguments;
    uint16_t flags;
    bool silent;
    bool rom;
    bool reboot;
    bool usage;
};

TEST(SwitchEvaluation, SetsRunOptionsAndFlashRequestBits) {
    const SwitchCase cases[] = {
        {{}, 0x0000, false, false, true, false},
        {{"/c"}, 0x0001, false, false, true, false},
        {{"/C", "/c"}, 0x0001, false, false, true, false},
        {{"/X"}, 0x0002, false, false, true, false},
        {{"/me"}, 0x0004, false, false, true, false},
        {{"/ALL"}, 0x000A, false, false, true, false},
        {{"/GBE"}, 0x0010, false, false, true, false},
        {{"/HOLE"}, 0x0020, false, false, true, false},
        {{"/NOX"}, 0x8000, false, false, true, false},
        {{"/C", "/X", "/ME", "/ALL", "/GBE", "/HOLE", "/NOX"}, 0x803F, false, false, true, false},
        {{"/S"}, 0x0000, true, false, true, false},
        {{"/SILENT", "/NRX", "/ROMNEW.ROM", "junk"}, 0x0000, false, false, true, false},
        {{"/rom:new.rom"}, 0x0000, false, true, true, false},
        {{"/ROM:"}, 0x0000, false, true, true, false},
        {{"X/ROM:NEW.ROM"}, 0x0000, false, false, true, false}, // a prefix only at the start
        {{"/nr"}, 0x0000, false, false, false, false},
        {{"/NR", "/S", "/C"}, 0x0001, true, false, false, false},
        {{"/S", "/?", "/ALL"}, 0x000A, true, false, true, true},
    };
    for (const SwitchCase& c : cases) {
        std::string line;
        for (const std::string& a : c.arguments) line += a + " ";
        // The joined argument line labels any failure, so the failing case can be read from the
        // output.
        SCOPED_TRACE(line);
        ArgList args = CommandLine(c.arguments).List();
        RunOptions options = EvaluateSwitches(args);
        EXPECT_EQ(FlashRequestFlags(options), c.flags);
        EXPECT_EQ(options.Silent, c.silent);
        EXPECT_EQ(options.ROM, c.rom);
        EXPECT_EQ(options.Reboot, c.reboot);
        EXPECT_EQ(options.Usage, c.usage);
        // The X field must agree with the FlagX bit of the expected flags.
        EXPECT_EQ(options.X, (c.flags & FlagX) != 0);
    }
}

} // namespace
