/*
 * Table-driven checks of String's number formatters and readers; each row names itself through
 * SCOPED_TRACE. The formatters keep only the low byte or word of wider input, and hex and binary
 * output is padded to a fixed width. The readers are checked for what they accept, where they stop
 * and which fallback they return.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/String.h"

namespace {

struct FormatCase {
    const char* name;
    String result;
    const char* text;
};

// Dec16 of 0x12345 keeps 0x2345, giving 9029. DecSigned16 widens with its sign, so -1 prints as
// 4294967295. HexMin holds its width between 1 and 8.
TEST(NumberText, Formatters) {
    const FormatCase cases[] = {
        {"Dec32 0", String::Dec32(0), "0"},
        {"Dec32 highest", String::Dec32(4294967295u), "4294967295"},
        {"Dec32 nine digits", String::Dec32(123456789u), "123456789"},
        {"Dec8 low byte", String::Dec8(0x1FF), "255"},
        {"Dec16 of -1", String::Dec16(static_cast<uint16_t>(-1)), "65535"},
        {"Dec16 low word", String::Dec16(0x12345), "9029"},
        {"DecSigned16 -1", String::DecSigned16(-1), "4294967295"},
        {"DecSigned16 positive", String::DecSigned16(300), "300"},
        {"Hex8", String::Hex8(10), "0A"},
        {"Hex8 low byte", String::Hex8(0x1AB), "AB"},
        {"Hex16", String::Hex16(0x1F), "001F"},
        {"Hex16 low word", String::Hex16(0xABCDE), "BCDE"},
        {"Hex32", String::Hex32(0x1F), "0000001F"},
        {"Hex32 highest", String::Hex32(0xFFFFFFFFu), "FFFFFFFF"},
        {"HexMin 1 digit", String::HexMin(0x1F, 1), "1F"},
        {"HexMin 4 digits", String::HexMin(0x1F, 4), "001F"},
        {"HexMin 8 digits", String::HexMin(0, 8), "00000000"},
        {"HexMin 0 digits held to 1", String::HexMin(0, 0), "0"},
        {"HexMin 20 digits held to 8", String::HexMin(0x1F, 20), "0000001F"},
        {"Oct8", String::Oct8(8), "10"},
        {"Oct16", String::Oct16(0xFFFF), "177777"},
        {"Oct32 highest", String::Oct32(0xFFFFFFFFu), "37777777777"},
        {"Bin8", String::Bin8(5), "00000101"},
        {"Bin16", String::Bin16(0x8000), "1000000000000000"},
        {"Bin32", String::Bin32(0x80000001u), "10000000000000000000000000000001"},
        {"Hex0x8", String::Hex0x8(5), "0x05"},
        {"Hex0x16", String::Hex0x16(0xBEEF), "0xBEEF"},
        {"Hex0x32", String::Hex0x32(0x1368), "0x00001368"},
        {"HexDec8", String::HexDec8(171), "0xAB (171)"},
        {"HexDec16", String::HexDec16(0x1234), "0x1234 (4660)"},
        {"HexDec32", String::HexDec32(0xE0000), "0x000E0000 (917504)"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.result.Text(), c.text);
        // Length is an int16_t, so the expected size is narrowed to match.
        EXPECT_EQ(c.result.Length(), static_cast<int16_t>(std::string(c.text).size()));
    }
}

struct ReadCase {
    String text;
    uint32_t toULong;
    uint32_t orSeven;
};

// ToULong skips blanks, takes 0x as hex and a leading 0 as octal, stops at a bad digit and clamps
// overflow to 4294967295. "019" stops at 9, leaving octal 01, so it reads 1. ToULongOr gives the
// fallback 7 unless the whole text is a number.
TEST(NumberText, ReadersOfUnsignedNumbers) {
    const ReadCase cases[] = {
        {"  0x1F", 31, 7},
        {"017", 15, 15},
        {"019", 1, 1},
        {"-5", 0, 7},
        {"+12", 12, 7},
        {"99999999999", 4294967295u, 4294967295u},
        {"4294967296", 4294967295u, 4294967295u},
        {"4294967295", 4294967295u, 4294967295u},
        {"abc", 0, 7},
        {"0x", 0, 7},
        {"0x1G", 1, 7},
        {"12a", 12, 7},
        {"", 0, 7},
        {"0X1f", 31, 31},
        {"10", 10, 10},
        {"\t\n 42", 42, 7},
        {String("12", 4), 12, 7},
        {String("0x1", 4), 1, 7},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text.Text() + "' length " + std::to_string(c.text.Length()));
        EXPECT_EQ(c.text.ToULong(), c.toULong);
        EXPECT_EQ(c.text.ToULongOr(7u), c.orSeven);
    }
}

TEST(NumberText, SignedFallbackIsWidenedWithItsSign) {
    // The fallback is sign-extended to 32 bits, so an int16_t -1 becomes 0xFFFFFFFF.
    EXPECT_EQ(String("x").ToULongOr(int16_t{-1}), 0xFFFFFFFFu);
    EXPECT_EQ(String("x").ToULongOr(-2), 0xFFFFFFFEu);
    EXPECT_EQ(String("x").ToULongOr(int16_t{5}), 5u);
    EXPECT_EQ(String("25").ToULongOr(int16_t{-1}), 25u);
}

struct HexCase {
    String text;
    const char* normalized;
};

TEST(NumberText, NormalizeHex) {
    // A trailing h or H is dropped and 0x is added in front. Any other non-hex character, or an h
    // before the end, gives an empty result; an empty text or a lone h gives just 0x.
    const HexCase cases[] = {
        {"1F", "0x1F"}, {"0x1f", "0x1f"}, {"1Fh", "0x1F"}, {"1FH", "0x1F"}, {"1G", ""},
        {"", "0x"},     {"0x", "0x"},     {"h", "0x"},     {"1h2", ""},     {String("1F", 3), ""},
    };
    for (const HexCase& c : cases) {
        SCOPED_TRACE(c.text.Text());
        const String result = c.text.NormalizeHex();
        EXPECT_STREQ(result.Text(), c.normalized);
    }
}

TEST(NumberText, NormalizeHexTakesAtMost511Digits) {
    const std::string digits(600, 'A');
    const String result = String(digits.c_str()).NormalizeHex();
    EXPECT_EQ(std::string(result.Text()), "0x" + digits.substr(0, 511));
}

struct DoubleCase {
    String text;
    double value;
};

TEST(NumberText, ToDoubleOr) {
    const DoubleCase cases[] = {
        {"1.2.3", 1.5}, {"", 1.5},    {"2.25", 2.25}, {"7", 7.0},
        {"-2", 1.5},    {"1e3", 1.5}, {".5", 0.5},    {String("2", 3), 1.5},
    };
    for (const DoubleCase& c : cases) {
        SCOPED_TRACE(c.text.Text());
        EXPECT_DOUBLE_EQ(c.text.ToDoubleOr(1.5f), c.value);
    }
    EXPECT_DOUBLE_EQ(String("  -2.5e1").ToDouble(), -25.0);
    EXPECT_DOUBLE_EQ(String("x").ToDouble(), 0.0);
}

} // namespace
