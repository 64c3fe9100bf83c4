/*
 * Tests WideString, which holds UCS-2 text as byte pairs with the low byte first, ending in a zero
 * unit, along with its static helpers that measure, widen and narrow such buffers. Units builds
 * expected bytes from 16-bit values, and Held copies exactly ByteSize bytes, so every comparison
 * covers the terminator too. An unset WideString reports -1 for Length and ByteSize and a null
 * Units pointer, whereas an empty one holds a single zero unit. The helper tests fill each buffer
 * with marker bytes to show that nothing outside the given size is written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "text/WideString.h"

namespace {

// UCS-2 bytes, low byte first, from a list of units.
std::vector<uint8_t> Units(std::initializer_list<uint16_t> units) {
    std::vector<uint8_t> bytes;
    for (uint16_t unit : units) {
        // 0x100 becomes the bytes 00 01, a unit with a zero low byte that doesn't end the text.
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// ByteSize includes the terminator: "Empty" has 5 units and takes 12 bytes.
std::vector<uint8_t> Held(const WideString& w) { return std::vector<uint8_t>(w.Units(), w.Units() + w.ByteSize()); }

TEST(WideStringSet, FromTexts) {
    const WideString empty("");
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(empty.ByteSize(), 2);
    EXPECT_EQ(Held(empty), Units({0}));

    const WideString word("Empty");
    EXPECT_EQ(word.Length(), 5);
    // Each narrow byte becomes one unit.
    EXPECT_EQ(word.ByteSize(), 12);
    EXPECT_EQ(Held(word), Units({0x45, 0x6D, 0x70, 0x74, 0x79, 0}));

    const std::vector<uint8_t> ucs2 = Units({0x41, 0x100, 0x42, 0});
    const WideString fromUnits(ucs2.data());
    // Reading stops at a zero unit, not a zero byte, so 0x100 is counted.
    EXPECT_EQ(fromUnits.Length(), 3);
    EXPECT_EQ(Held(fromUnits), ucs2);

    const WideString copy(word);
    EXPECT_TRUE(copy.Equals(word));
    // The copy holds its own buffer.
    EXPECT_NE(copy.Units(), word.Units());
}

TEST(WideStringSet, NullAndDefaultAreUnset) {
    const WideString cases[] = {WideString(), WideString(static_cast<const char*>(nullptr)),
                                WideString(static_cast<const uint8_t*>(nullptr)), WideString(WideString())};
    for (const WideString& w : cases) {
        EXPECT_EQ(w.Length(), -1);
        EXPECT_EQ(w.ByteSize(), -1);
        EXPECT_EQ(w.Units(), nullptr);
    }
    WideString unset;
    // Narrow on an unset string returns null.
    EXPECT_EQ(unset.Narrow(), nullptr);
}

TEST(WideStringSet, FromUnitsStopsAtTheBound) {
    // Four units and no terminator: the bound keeps the reading inside.
    const std::vector<uint8_t> unterminated = Units({0x41, 0x42, 0x43, 0x44});
    const WideString w(unterminated.data(), 4);
    EXPECT_EQ(w.Length(), 4);
    EXPECT_EQ(Held(w), Units({0x41, 0x42, 0x43, 0x44, 0}));
}

struct UnitLengthCase {
    const char* name;
    std::vector<uint8_t> units;
    int16_t maxUnits;
    int16_t length;
};

// UnitLength counts units up to a zero unit or maxUnits, whichever comes first, and gives -1 for
// null.
TEST(WideStringUnits, UnitLength) {
    const UnitLengthCase cases[] = {
        {"zero in both bytes ends", Units({0x41, 0x100, 0x42, 0}), WideString::kMaxUnits, 3},
        {"empty", Units({0}), WideString::kMaxUnits, 0},
        {"bound before terminator", Units({0x41, 0x42, 0x43}), 3, 3},
        {"bound shorter than text", Units({0x41, 0x42, 0x43, 0}), 2, 2},
        {"zero bound", Units({0x41, 0}), 0, 0},
    };
    for (const UnitLengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WideString::UnitLength(c.units.data(), c.maxUnits), c.length);
    }
    EXPECT_EQ(WideString::UnitLength(nullptr), -1);
}

struct WidenCase {
    const char* name;
    const char* text;
    int16_t count;
    int16_t size;
    int16_t sizeOut;
    std::vector<uint8_t> written; // the bytes of the buffer within size
};

TEST(WideStringUnits, Widen) {
    // Widen needs (count + 1) * 2 bytes: "abc" needs 8, so a size of 7 fails with -1 and writes
    // nothing. A larger buffer is zero-filled to its size, but the size returned stays 8. A count
    // beyond the text pads with zero units ("ab" at 4 returns 10), and a negative count fails. The
    // byte 0xFF widens to unit 0x00FF.
    const WidenCase cases[] = {
        {"too small", "abc", 3, 7, -1, {}},
        {"exact", "abc", 3, 8, 8, Units({'a', 'b', 'c', 0})},
        {"larger buffer zeroed", "abc", 3, 12, 8, Units({'a', 'b', 'c', 0, 0, 0})},
        {"count beyond text", "ab", 4, 10, 10, Units({'a', 'b', 0, 0, 0})},
        {"count short of text", "abc", 1, 4, 4, Units({'a', 0})},
        {"negative count", "abc", -1, 8, -1, {}},
        {"high bytes", "\xff", 1, 4, 4, Units({0xFF, 0})},
    };
    for (const WidenCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer(static_cast<size_t>(c.size) + 4, 0xEE);
        int16_t size = c.size;
        WideString::Widen(c.text, c.count, buffer.data(), size);
        EXPECT_EQ(size, c.sizeOut);
        if (c.sizeOut < 0) {
            EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0xEE));
        } else {
            EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + c.size), c.written);
        }
        // Nothing beyond the size given is written.
        EXPECT_EQ(std::vector<uint8_t>(buffer.end() - 4, buffer.end()), std::vector<uint8_t>(4, 0xEE));
    }
    uint8_t buffer[8];
    int16_t size = 8;
    // A null text or a null buffer fails with -1.
    WideString::Widen(nullptr, 1, buffer, size);
    EXPECT_EQ(size, -1);
    size = 8;
    WideString::Widen("a", 1, nullptr, size);
    EXPECT_EQ(size, -1);
}

struct NarrowCase {
    const char* name;
    std::vector<uint8_t> units;
    int16_t byteSize;
    int16_t size;
    int16_t sizeOut;
    const char* text;
};

TEST(WideStringUnits, NarrowInto) {
    // Only each unit's low byte is kept (0x142 gives 'B'). The returned size counts the narrow
    // characters, and a terminator is written only if room is left: size 2 for "AB" takes both
    // letters with no terminator, and size 1 fails. A byte size of 0 gives 0 and writes nothing,
    // while an odd or negative byte size gives -1. Empty text writes just its terminator.
    const NarrowCase cases[] = {
        {"high bytes dropped", Units({0x41, 0x142, 0}), 6, 3, 2, "AB"},
        {"larger buffer", Units({0x41, 0x42, 0}), 6, 10, 2, "AB"},
        {"byte size 0", Units({0x41, 0}), 0, 4, 0, nullptr},
        {"exactly n bytes, no terminator", Units({0x41, 0x42, 0}), 6, 2, 2, nullptr},
        {"buffer too small", Units({0x41, 0x42, 0}), 6, 1, -1, nullptr},
        {"byte size 1", Units({0x41, 0}), 1, 4, -1, nullptr},
        {"negative byte size", Units({0x41, 0}), -4, 4, -1, nullptr},
        {"empty text", Units({0}), 2, 1, 0, ""},
    };
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> buffer(static_cast<size_t>(c.size) + 4, '#');
        int16_t size = c.size;
        WideString::NarrowInto(c.units.data(), c.byteSize, buffer.data(), size);
        EXPECT_EQ(size, c.sizeOut);
        if (c.text != nullptr) {
            EXPECT_STREQ(buffer.data(), c.text);
        } else if (c.sizeOut > 0) {
            EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(c.sizeOut)), "AB");
        } else {
            EXPECT_EQ(buffer[0], '#');
        }
        EXPECT_EQ(std::string(buffer.end() - 4, buffer.end()), "####");
    }
    char buffer[4];
    int16_t size = 4;
    WideString::NarrowInto(nullptr, 4, buffer, size);
    EXPECT_EQ(size, -1);
}

TEST(WideStringNarrow, GivesTheLowBytesAndAFreshCopyEachTime) {
    const std::vector<uint8_t> ucs2 = Units({0x41, 0x142, 0});
    WideString w(ucs2.data());
    const char* first = w.Narrow();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "AB");
    // The first result is copied before Narrow is called again, so the comparison doesn't depend
    // on it outliving that call.
    const std::string kept(first);
    const char* second = w.Narrow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(second), kept);

    WideString empty("");
    ASSERT_NE(empty.Narrow(), nullptr);
    EXPECT_STREQ(empty.Narrow(), "");
}

TEST(WideStringAssign, AssignOperations) {
    WideString w("Profile");
    // Self-assignment keeps the text.
    w.Assign(w);
    EXPECT_EQ(w.Length(), 7);
    EXPECT_TRUE(w.Equals(WideString("Profile")));

    // An unset source, like a null text or null units below, is ignored and leaves the old text in
    // place.
    w.Assign(WideString());
    EXPECT_TRUE(w.Equals(WideString("Profile")));

    w.AssignText("ab");
    EXPECT_EQ(Held(w), Units({'a', 'b', 0}));
    w.AssignText(nullptr);
    EXPECT_EQ(w.Length(), 2);

    const std::vector<uint8_t> ucs2 = Units({0x5A, 0x7A, 0x30, 0});
    w.AssignUnits(ucs2.data());
    EXPECT_EQ(Held(w), ucs2);
    w.AssignUnits(nullptr);
    EXPECT_EQ(w.Length(), 3);

    // Taking the text from its own units keeps it whole.
    w.AssignUnits(w.Units() + 2);
    EXPECT_EQ(Held(w), Units({0x7A, 0x30, 0}));

    WideString unset;
    unset.Assign(w);
    EXPECT_TRUE(unset.Equals(w));
}

struct EqualsCase {
    const char* name;
    WideString a;
    WideString b;
    bool equals;
};

TEST(WideStringCompare, Equals) {
    const std::vector<uint8_t> high = Units({0x141, 0});
    // Empty and unset differ, while two unset strings are equal. High bytes count, so 0x141 is not
    // 'A' (0x41).
    const EqualsCase cases[] = {
        {"both empty", WideString(""), WideString(""), true},
        {"empty and unset", WideString(""), WideString(), false},
        {"both unset", WideString(), WideString(), true},
        {"same text", WideString("abc"), WideString("abc"), true},
        {"different text", WideString("abc"), WideString("abd"), false},
        {"different length", WideString("ab"), WideString("abc"), false},
        {"high byte counts", WideString(high.data()), WideString("A"), false},
    };
    for (const EqualsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.Equals(c.b), c.equals);
        EXPECT_EQ(c.b.Equals(c.a), c.equals);
        EXPECT_EQ(c.a.NotEquals(c.b), !c.equals);
    }
}

} // namespace
