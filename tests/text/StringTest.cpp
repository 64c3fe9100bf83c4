/*
 * Tests the String class through its public methods; most tests are tables of cases run in a loop
 * under SCOPED_TRACE, so a failing row names itself. A String carries a declared length apart from
 * its text: Length() reports the declared value and TextLength() counts the bytes up to the
 * terminator. Many cases pin down how each operation sets the one and which of the two it compares
 * or searches. Positions given to CharAt, Find, Delete and SubString count from 1, and a search
 * reports 0 for not found. The screen tests swap the installed platform services for a recording
 * screen in SetUp and put the saved ones back in TearDown.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/OutStream.h"
#include "platform/Platform.h"
#include "text/String.h"

namespace {

// Text and declared length of a String, checked together.
void ExpectString(const String& s, const std::string& text, int16_t length) {
    // Text() is copied into a std::string so the check compares content rather than pointers; the
    // declared length is checked on its own because it can exceed the text.
    EXPECT_EQ(std::string(s.Text()), text);
    EXPECT_EQ(s.Length(), length);
}

// One construction case: the built value with the text, declared length and emptiness it must
// report. IsEmpty follows the text, so "sized 512" is empty yet reports length 512.
struct Built {
    const char* name;
    String value;
    const char* text;
    int16_t length;
    bool empty;
};

TEST(StringConstruction, TextAndDeclaredLength) {
    // Integer constructors write uppercase digits in the given radix, and radix 1 or 37 gives an
    // empty string. A 16-bit value is signed in radix 10, where 65535 cast to int16_t prints "-1",
    // but prints as its 16 bits in radix 16, where -1 gives "FFFF". With a count, the declared
    // length is the count even when the text is shorter ("abc", 5 keeps length 5), and a zero or
    // negative count gives an empty string.
    const Built cases[] = {
        {"default", String(), "", 0, true},
        {"empty text", String(""), "", 0, true},
        {"null text", String(static_cast<const char*>(nullptr)), "", 0, true},
        {"text", String("abc"), "abc", 3, false},
        {"sized 512", String(512), "", 512, true},
        {"sized negative", String(-4), "", 0, true},
        {"one character", String('c'), "c", 1, false},
        {"first n, shorter text", String("abc", 5), "abc", 5, false},
        {"first n, cut", String("abcdef", 3), "abc", 3, false},
        {"first n, zero", String("abc", 0), "", 0, true},
        {"first n, negative", String("abc", -2), "", 0, true},
        {"16-bit 255 radix 16", String(int16_t{255}, 16), "FF", 2, false},
        {"16-bit -1 radix 16", String(int16_t{-1}, 16), "FFFF", 4, false},
        {"16-bit 65535 radix 10", String(static_cast<int16_t>(65535), 10), "-1", 2, false},
        {"16-bit -5 radix 10", String(int16_t{-5}, 10), "-5", 2, false},
        {"16-bit radix 1", String(int16_t{5}, 1), "", 0, true},
        {"16-bit radix 37", String(int16_t{5}, 37), "", 0, true},
        {"16-bit 5 radix 2", String(int16_t{5}, 2), "101", 3, false},
        {"32-bit -1 radix 16", String(int32_t{-1}, 16), "FFFFFFFF", 8, false},
        {"32-bit lowest radix 10", String(INT32_MIN, 10), "-2147483648", 11, false},
        {"32-bit 35 radix 36", String(int32_t{35}, 36), "Z", 1, false},
        {"32-bit 0 radix 10", String(int32_t{0}, 10), "0", 1, false},
        {"unsigned highest radix 10", String(UINT32_MAX, 10), "4294967295", 10, false},
        {"unsigned radix 8", String(uint32_t{8}, 8), "10", 2, false},
    };
    for (const Built& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectString(c.value, c.text, c.length);
        EXPECT_EQ(c.value.IsEmpty(), c.empty);
        // TextLength must equal the strlen of the expected text in every row, including the sized
        // rows where it differs from Length.
        EXPECT_EQ(c.value.TextLength(), static_cast<int16_t>(std::string(c.text).size()));
    }
}

TEST(StringConstruction, CopyAndAssignAreDeep) {
    String original("abc");
    // Writing through the copy's CharAt must leave the original untouched, so the copy holds its
    // own bytes.
    String copy(original);
    copy.CharAt(1) = 'X';
    EXPECT_STREQ(original.Text(), "abc");

    String sized("ab", 6);
    // A copy keeps the declared length as well as the text: 6, not 2.
    String sizedCopy(sized);
    ExpectString(sizedCopy, "ab", 6);

    String target("longer text");
    target.Assign(original);
    ExpectString(target, "abc", 3);
    // Assigning a String to itself must leave both text and length intact.
    target.Assign(target);
    ExpectString(target, "abc", 3);
    // Assigning a temporary takes over its declared length too, even with no text.
    target = String(512);
    ExpectString(target, "", 512);
}

TEST(StringDeclaredLength, SizedAndFormattedStrings) {
    // Equals takes the declared length into account, so an empty text of length 512 differs from
    // "".
    EXPECT_FALSE(String(512).Equals(String("")));

    // Format always reports a declared length of 512, whatever its output. Concat adds the
    // declared lengths (512 + 1 = 513), and only Trim brings the length back to the text's, which
    // makes it equal to "7".
    const String seven = String::Format("%d", 7);
    ExpectString(seven, "7", 512);
    ExpectString(seven.Concat("x"), "7x", 513);
    EXPECT_FALSE(seven.Equals(String("7")));
    EXPECT_TRUE(seven.Trim().Equals(String("7")));
}

TEST(StringFormat, OutputIsCutAt512Bytes) {
    const std::string big(2000, 'q');
    const String s = String::Format("<%s>", big.c_str());
    // At most 512 bytes of output are kept: "<" plus the first 511 q's make a 512-byte text, and
    // the declared length is 512 as well.
    ExpectString(s, "<" + big.substr(0, 511), 512);

    const String many = String::Format("%0600d|%s", 1, big.c_str());
    // The cut still holds when a 600-digit zero-padded number alone overruns the limit before the
    // string argument.
    EXPECT_EQ(many.TextLength(), 512);
}

TEST(StringFormat, LongOutputConcatenatesWithinBounds) {
    const std::string big(600, 'r');
    // Each Format call keeps 512 of the 600 bytes, and Concat joins the two into 1024 bytes with a
    // declared length of 512 + 512.
    const String s = String::Format("%s", big.c_str()).Concat(String::Format("%s", big.c_str()));
    ExpectString(s, std::string(1024, 'r'), 1024);
}

// Expected 1-based positions from Find and FindLast, with 0 meaning not found.
struct FindCase {
    String text;
    String pattern;
    int16_t find;
    int16_t findLast;
};

// A pattern whose declared length exceeds its text: "bc", then a terminator
// written through CharAt, then a stale 'y' that is not part of its text.
String PatternWithStaleTail() {
    String pattern("bcxy");
    // The text becomes "bc" while the declared length stays 4, so 'y' remains in the buffer behind
    // the terminator.
    pattern.CharAt(3) = '\0';
    return pattern;
}

TEST(StringSearch, FindAndFindLast) {
    // An empty pattern is found at 1 by Find and at 3, the text length, by FindLast; an empty text
    // finds nothing, even the empty pattern. Overlapping matches count ("aaa" gives 1 and 2), and
    // the search is case-sensitive, so "B" is missing from "abc". A pattern whose declared length
    // exceeds its text finds nothing in "abcd", where plain "bc" would be found at 2.
    const FindCase cases[] = {
        {"abc", "", 1, 3},
        {"abc", "bc", 2, 2},
        {"abc", "cd", 0, 0},
        {"abc", "abcd", 0, 0},
        {"", "", 0, 0},
        {"", "a", 0, 0},
        {"C:\\A\\B", "\\", 3, 5},
        {"aaa", "aa", 1, 2},
        {"abcabc", "bc", 2, 5},
        {"abc", "B", 0, 0},
        {String("abc", 6), "c", 3, 3},
        // The comparison ends at the pattern's terminator, which must meet
        // the end of the text; the bytes behind it take no part.
        {String("abc", 8), PatternWithStaleTail(), 2, 2},
        {"abcd", PatternWithStaleTail(), 0, 0},
        {"abcd", String("bc", 5), 0, 0},
    };
    for (const FindCase& c : cases) {
        // Labels each row with its text and pattern.
        SCOPED_TRACE(std::string(c.text.Text()) + " / " + c.pattern.Text());
        EXPECT_EQ(c.text.Find(c.pattern), c.find);
        EXPECT_EQ(c.text.FindLast(c.pattern), c.findLast);
    }
}

TEST(StringSearch, FindIgnoreCaseFoldsAsciiOnly) {
    EXPECT_EQ(String("xABC").FindIgnoreCase("bc"), 3);
    EXPECT_EQ(String("xabc").FindIgnoreCase("BC"), 3);
    // Only ASCII letters fold: a byte above 0x7F must match its own value exactly, so the two high
    // bytes here differ.
    EXPECT_EQ(String("x\xe4").FindIgnoreCase("\xc4"), 0);
}

TEST(StringSearch, StaleBytesBehindTheTerminatorAreNeverFound) {
    // Equal declared lengths keep the buffer on Assign; the old bytes behind
    // the new, shorter text must not be seen by Find.
    String s("uvwxyz");
    s.Assign(String("ab", 6));
    ExpectString(s, "ab", 6);
    EXPECT_EQ(s.Find("yz"), 0);
    // The upper-cased copy must keep the stale bytes out of reach as well.
    EXPECT_EQ(s.ToUpper().Find("YZ"), 0);
}

struct DeleteCase {
    const char* text;
    int16_t pos;
    int16_t count;
    const char* expected;
    int16_t length;
};

TEST(StringChange, Delete) {
    // Delete(pos, count) removes from 1-based pos, and the declared length drops by the bytes
    // removed. A position of 0 or below, or one past the text, changes nothing, and so does a
    // negative count. A count running past the end is cut there: (3, 100) leaves "ab". INT16_MAX
    // for both must not wrap into a deletion.
    const DeleteCase cases[] = {
        {"abcdef", 0, 2, "abcdef", 6},
        {"abcdef", 7, 1, "abcdef", 6},
        {"abcdef", 3, 100, "ab", 2},
        {"abcdef", 2, 2, "adef", 4},
        {"abcdef", 6, 1, "abcde", 5},
        {"abcdef", 1, 6, "", 0},
        {"abcdef", 3, -1, "abcdef", 6},
        {"abcdef", -1, 2, "abcdef", 6},
        {"abcdef", INT16_MAX, INT16_MAX, "abcdef", 6},
        {"", 1, 1, "", 0},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.pos) + "," + std::to_string(c.count));
        String s(c.text);
        s.Delete(c.pos, c.count);
        ExpectString(s, c.expected, c.length);
    }
}

TEST(StringChange, DeleteInsideDeclaredLengthBeyondText) {
    String s("ab", 6);
    // The removal counts against the declared length, not the text: deleting 2 from position 4 of
    // length 6 leaves length 4 and the text "ab".
    s.Delete(4, 2);
    ExpectString(s, "ab", 4);
    // A count past the declared length removes everything, and the length falls to 0.
    s.Delete(1, 100);
    ExpectString(s, "", 0);
}

TEST(StringChange, Resize) {
    String s("abcdef");
    // A negative size is ignored. A larger one only raises the declared length, and a smaller one
    // cuts the text too.
    s.Resize(-1);
    ExpectString(s, "abcdef", 6);
    s.Resize(10);
    ExpectString(s, "abcdef", 10);
    s.Resize(3);
    ExpectString(s, "abc", 3);
    s.Resize(0);
    ExpectString(s, "", 0);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(StringChange, AppendGrowsByDeclaredLength) {
    String s("ab");
    // Append changes the String itself and also returns the result.
    const String result = s.Append("cd");
    ExpectString(s, "abcd", 4);
    ExpectString(result, "abcd", 4);

    String formatted = String::Format("%d", 7);
    formatted.Append("x");
    // The declared length grows by the appended length, so Format's 512 becomes 513.
    ExpectString(formatted, "7x", 513);
}

TEST(StringChange, ConcatAtTheLengthLimitIsCut) {
    const std::string half(20000, 'h');
    // 20000 + 20000 bytes exceed kMaxLength, so both the text and the declared length stop at that
    // limit.
    const String joined = String(half.c_str()).Concat(String(half.c_str()));
    EXPECT_EQ(joined.Length(), String::kMaxLength);
    EXPECT_EQ(joined.TextLength(), String::kMaxLength);
}

TEST(StringAccess, CharAtInsideTheText) {
    String s("abc");
    // CharAt is 1-based and returns a writable reference into the text.
    EXPECT_EQ(s.CharAt(3), 'c');
    s.CharAt(2) = 'X';
    EXPECT_STREQ(s.Text(), "aXc");
}

TEST(StringAccess, CharAtOutsideTheBufferUsesAScratchByte) {
    String s("abc");
    String none;
    // Position 0, negatives, positions past the buffer and the int16_t extremes must all land on a
    // scratch byte, including for a String with no buffer. Each read sees '\0' even after the
    // previous pass wrote 'Z', and no write reaches the string.
    const int16_t positions[] = {0, -1, 4, 100, INT16_MAX, INT16_MIN};
    for (int16_t pos : positions) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(s.CharAt(pos), '\0');
        s.CharAt(pos) = 'Z';
        EXPECT_EQ(none.CharAt(pos), '\0');
        none.CharAt(pos) = 'Z';
    }
    ExpectString(s, "abc", 3);
    ExpectString(none, "", 0);
}

struct SubCase {
    int16_t start;
    int16_t count;
    const char* text;
    int16_t length;
};

TEST(StringNew, SubString) {
    const String s("abcdef");
    // SubString(start, count) gives a declared length of count even when less text is left: (5,
    // 10) yields "ef" with length 10. A start outside the text yields an empty text that still has
    // length count, and a negative count yields length 0.
    const SubCase cases[] = {
        {2, 3, "bcd", 3}, {1, 6, "abcdef", 6},
        {1, 0, "", 0},    {5, 10, "ef", 10},
        {7, 2, "", 2},    {0, 3, "", 3},
        {-5, 2, "", 2},   {100, 2, "", 2},
        {3, -1, "", 0},   {INT16_MAX, INT16_MAX, "", INT16_MAX},
    };
    for (const SubCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.count));
        ExpectString(s.SubString(c.start, c.count), c.text, c.length);
    }
}

// Only TrimLeft's length is listed; the test expects TrimRight and Trim to report their text
// length.
struct TrimCase {
    String value;
    const char* left;
    int16_t leftLength;
    const char* right;
    const char* both;
};

TEST(StringNew, Trim) {
    // Tab counts as blank space. TrimLeft lowers the declared length by the bytes it removes ("
    // ab" sized 6 gives length 4), while TrimRight and Trim set the length to the text's.
    const TrimCase cases[] = {
        {"  a b  ", "a b  ", 5, "  a b", "a b"},
        {"\t x", "x", 1, "\t x", "x"},
        {"   ", "", 0, "", ""},
        {"", "", 0, "", ""},
        {String("  ab", 6), "ab", 4, "  ab", "ab"},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.value.Text());
        ExpectString(c.value.TrimLeft(), c.left, c.leftLength);
        const std::string right(c.right);
        ExpectString(c.value.TrimRight(), right, static_cast<int16_t>(right.size()));
        const std::string both(c.both);
        ExpectString(c.value.Trim(), both, static_cast<int16_t>(both.size()));
    }
}

TEST(StringNew, CaseMappingFoldsAsciiLettersOnly) {
    // Case mapping changes ASCII letters only: digits, punctuation and bytes above 0x7F pass
    // through unchanged, and the declared length is kept (5 for "ab" sized 5).
    ExpectString(String("path\\dosrom.1").ToUpper(), "PATH\\DOSROM.1", 13);
    ExpectString(String("\xe4z\xC4\xff").ToUpper(), "\xe4Z\xC4\xff", 4);
    ExpectString(String("MiXeD 9").ToLower(), "mixed 9", 7);
    ExpectString(String("ab", 5).ToUpper(), "AB", 5);
    ExpectString(String().ToUpper(), "", 0);
}

TEST(StringSplit, AfterCutsTheStringItself) {
    String arg("/rom:IMG.BIN");
    // The pattern matches ignoring case, and After cuts the String itself down to what follows, so
    // a second search for the pattern fails.
    ExpectString(arg.After("/ROM:"), "IMG.BIN", 7);
    ExpectString(arg, "IMG.BIN", 7);
    EXPECT_EQ(arg.Find("/ROM:"), 0);

    String other("/NR");
    // With no match, After returns the fallback, or an empty String by default, and leaves the
    // String unchanged.
    ExpectString(other.After("/ROM:", "none"), "none", 4);
    ExpectString(other, "/NR", 3);
    ExpectString(other.After("/ROM:"), "", 0);
}

struct SplitCase {
    const char* name;
    String result;
    const char* expected;
};

TEST(StringSplit, BeforeAndBeforeLast) {
    // Before ignores case and splits at the first match, giving an empty result when the match
    // starts at position 1. BeforeLast is case-sensitive and splits at the last match, so "aXbx"
    // split at "X" gives "a". With no match, either returns the fallback, or an empty String if
    // none is given.
    const SplitCase cases[] = {
        {"Before", String("Model.bin").Before("."), "Model"},
        {"Before at position 1", String(".bin").Before("."), ""},
        {"Before ignores case", String("abcXdef").Before("x"), "abc"},
        {"Before not found", String("abc").Before(".", "fb"), "fb"},
        {"BeforeLast path", String("C:\\UPD\\T.EXE").BeforeLast("\\"), "C:\\UPD"},
        {"BeforeLast no folder", String("T.EXE").BeforeLast("\\"), ""},
        {"BeforeLast fallback", String("T.EXE").BeforeLast("\\", "fb"), "fb"},
        {"BeforeLast is case-sensitive", String("aXbx").BeforeLast("X"), "a"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.result.Text(), c.expected);
    }
    // Results carry their text length as the declared length: "C:\UPD" gives 6.
    EXPECT_EQ(String("C:\\UPD\\T.EXE").BeforeLast("\\").Length(), 6);
    EXPECT_EQ(String("x.y").Before(".").Length(), 1);
}

TEST(StringSplit, CharacterSplits) {
    // A separator at the very end gives an empty result rather than the fallback, and asking for
    // '\0' counts as not found. AfterLastChar passes over a trailing separator to the one before
    // it: "a.b." gives "b.", while "abc." has no other separator and gives the fallback.
    // FirstToken skips leading separators. Bracketed skips any '>' bytes right after the '<', and
    // an unclosed bracket takes the rest of the text.
    const SplitCase cases[] = {
        {"AfterChar", String("key=value").AfterChar('='), "value"},
        {"AfterChar at the end", String("key=").AfterChar('=', "fb"), ""},
        {"AfterChar missing", String("key").AfterChar('=', "fb"), "fb"},
        {"AfterChar terminator", String("key").AfterChar('\0', "fb"), "fb"},
        {"AfterLastChar", String("a.b.c").AfterLastChar('.'), "c"},
        {"AfterLastChar trailing", String("a.b.").AfterLastChar('.', "fb"), "b."},
        {"AfterLastChar missing", String("abc").AfterLastChar('.', "fb"), "fb"},
        {"AfterLastChar only trailing", String("abc.").AfterLastChar('.', "fb"), "fb"},
        {"FirstToken", String(",,a,b").FirstToken(','), "a"},
        {"FirstToken whole", String("abc").FirstToken(','), "abc"},
        {"FirstToken separators only", String(",,,").FirstToken(',', "fb"), "fb"},
        {"FirstToken empty", String("").FirstToken(',', "fb"), "fb"},
        {"Quoted", String("say \"word\" now").Quoted(), "word"},
        {"Bracketed", String("x <y> z").Bracketed(), "y"},
        {"Bracketed missing", String("xyz").Bracketed(), ""},
        {"Bracketed skips closing bytes", String("x <>>y> z").Bracketed(), "y"},
        {"Bracketed open at end", String("x <").Bracketed(), ""},
        {"Bracketed unclosed", String("a<bc").Bracketed(), "bc"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.result.Text(), c.expected);
        // Every split result has a declared length equal to its text length.
        EXPECT_EQ(c.result.Length(), c.result.TextLength());
    }
}

TEST(StringSplit, LongTextsSplitWhole) {
    const std::string a(550, 'a');
    const std::string q(700, 'q');
    const std::string y(300, 'y');
    // Splitting texts longer than 512 bytes returns whole pieces of up to 700 bytes, with none of
    // Format's cut.
    EXPECT_EQ(std::string(String((a + "=tail").c_str()).AfterChar('=').Text()), "tail");
    EXPECT_EQ(std::string(String(("k=" + q).c_str()).AfterChar('=').Text()), q);
    EXPECT_EQ(std::string(String((y + "." + y + ".z").c_str()).AfterLastChar('.').Text()), "z");
    EXPECT_EQ(std::string(String((y + "." + q).c_str()).AfterLastChar('.').Text()), q);
    EXPECT_EQ(std::string(String(("," + q + ",b").c_str()).FirstToken(',').Text()), q);
    EXPECT_EQ(std::string(String((y + ",b").c_str()).FirstToken(',').Text()), y);
    EXPECT_EQ(std::string(String((a + "\"" + q + "\"").c_str()).Quoted().Text()), q);
    EXPECT_EQ(std::string(String((a + "<" + y + ">").c_str()).Bracketed().Text()), y);
}

struct EqualsCase {
    const char* name;
    String a;
    String b;
    bool equals;
    bool equalsIgnoreCase;
};

TEST(StringCompare, EqualsUsesTheDeclaredLength) {
    // Declared length 4 over the text "ab" makes position 4 part of the buffer, so 'z' lands
    // behind the terminator instead of on the scratch byte.
    String lateByte("ab", 4);
    lateByte.CharAt(4) = 'z';
    // Equality needs equal declared lengths, so ("ab", 3) differs from "AB" even ignoring case.
    // Comparison stops at a terminator both sides share, so lateByte's late 'z' doesn't count.
    // Each row is checked both ways and through NotEquals and ==.
    const EqualsCase cases[] = {
        {"same", "abc", "abc", true, true},
        {"different byte", "abc", "abd", false, false},
        {"case", "ABC", "abc", false, true},
        {"sized and empty", String(512), "", false, false},
        {"both empty", "", String(), true, true},
        {"formatted and text", String::Format("%d", 7), "7", false, false},
        {"lengths differ", String("ab", 3), "AB", false, false},
        {"end at a common terminator", lateByte, String("ab", 4), true, true},
        {"prefix", "ab", "abc", false, false},
    };
    for (const EqualsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.Equals(c.b), c.equals);
        EXPECT_EQ(c.b.Equals(c.a), c.equals);
        EXPECT_EQ(c.a.NotEquals(c.b), !c.equals);
        EXPECT_EQ(c.a == c.b, c.equals);
        EXPECT_EQ(c.a.EqualsIgnoreCase(c.b), c.equalsIgnoreCase);
    }
}

struct OrderCase {
    String a;
    String b;
    int order; // sign of a against b
};

TEST(StringCompare, OrderIgnoresTheDeclaredLength) {
    // Ordering looks at the text alone: ("ab", 10) equals "ab", and "" equals an empty text of
    // length 512. Bytes compare as unsigned, so 0x80 sorts after 'a'.
    const OrderCase cases[] = {
        {"ABC", "ABD", -1},          {"ab", "abc", -1}, {"abc", "abc", 0},    {String("ab", 10), "ac", -1},
        {String("ab", 10), "ab", 0}, {"\x80", "a", 1},  {"", String(512), 0}, {"b", "a", 1},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(std::string(c.a.Text()) + " / " + c.b.Text());
        EXPECT_EQ(c.a.Less(c.b), c.order < 0);
        EXPECT_EQ(c.a.Greater(c.b), c.order > 0);
        EXPECT_EQ(c.a.LessOrEqual(c.b), c.order <= 0);
        EXPECT_EQ(c.a.GreaterOrEqual(c.b), c.order >= 0);
    }
}

namespace {
// Keeps what a stream writes.
class KeptText : public StreamBuffer {
public:
    // Every byte the stream passes to overflow is appended here.
    std::string text;

protected:
    void overflow(char c) override { text += c; }
};
} // namespace

TEST(StringStreams, PrintWritesTheText) {
    KeptText kept;
    OutStream out(&kept);
    String().Print(out);
    // Print writes only the text, not the declared padding, and returns the stream so more can be
    // chained.
    String("ab", 5).Print(out) << '|';
    String("abc").Print(out);
    EXPECT_EQ(kept.text, "ab|abc");
}

TEST(StringStreams, NumbersAndCharactersAsTheStandardStreamWritesThem) {
    KeptText kept;
    OutStream out(&kept);
    // Integers print as decimal with their sign, full range included, while unsigned and signed
    // char print as characters.
    out << 0 << ' ' << -32768 << ' ' << static_cast<short>(-7) << ' ' << 65535u << ' ' << static_cast<unsigned short>(2)
        << ' ' << static_cast<unsigned char>('A') << static_cast<signed char>('b') << ' '
        << static_cast<long>(-2147483647L - 1) << ' ' << 4294967295UL << Endl;
    EXPECT_EQ(kept.text, "0 -32768 -7 65535 2 Ab -2147483648 4294967295\n");
}

TEST(StringStreams, GetLineStopsBeforeTheLineFeed) {
    std::istringstream in("hello world\nnext");
    String small(6);
    // At most the declared length minus one bytes are read: a length of 6 keeps "hello".
    small.GetLine(in);
    ExpectString(small, "hello", 6);

    std::istringstream lines("ab\ncd");
    String line(20);
    line.GetLine(lines);
    ExpectString(line, "ab", 20);
    // The line feed is left in the stream for the caller.
    EXPECT_EQ(lines.peek(), '\n');

    std::istringstream untouched("xy");
    String none;
    // A String with no buffer reads nothing and leaves the stream where it was.
    none.GetLine(untouched);
    ExpectString(none, "", 0);
    EXPECT_EQ(untouched.peek(), 'x');
}

// An empty line is read as the empty text and leaves the stream usable: the
// caller takes the line feed and reads the next line.
TEST(StringStreams, GetLineAfterAnEmptyLine) {
    std::istringstream in("\nsecond\n");
    String line(20);
    line.GetLine(in);
    ExpectString(line, "", 20);
    // The empty read sets no failure state, so the next GetLine works without clearing the stream.
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.get(), '\n');
    line.GetLine(in);
    ExpectString(line, "second", 20);
    EXPECT_EQ(in.get(), '\n');
    // At the end of the stream nothing is read and the stream says so.
    line.GetLine(in);
    ExpectString(line, "", 20);
    EXPECT_TRUE(in.eof());
    EXPECT_TRUE(in.fail());
}

class RecordingScreen : public platform::Screen {
public:
    void SetTextColour(uint8_t colour) override { text = colour; }
    void SetBackground(uint8_t colour) override { background = colour; }
    void Put(const char* chars, size_t count) override { written.append(chars, count); }
    // -1 shows the setter was never called.
    int text = -1;
    int background = -1;
    std::string written;
};

class StringScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the screen is replaced; the other services are copied from the ones already
        // installed.
        saved_ = platform::Current();
        platform::Services services = saved_;
        services.screen = &screen_;
        platform::Install(services);
    }
    // The saved services go back so later tests see the original screen.
    void TearDown() override { platform::Install(saved_); }
    RecordingScreen screen_;
    platform::Services saved_;
};

TEST_F(StringScreen, PutColoredSplitsTheAttribute) {
    // The attribute splits into nibbles: the low one (0x0E) is the text colour and the high one
    // (0x01) the background. Only the 4 text bytes are written, not the 10 declared.
    String("Burn", 10).PutColored(0x1E);
    EXPECT_EQ(screen_.text, 0x0E);
    EXPECT_EQ(screen_.background, 0x01);
    EXPECT_EQ(screen_.written, "Burn");
}

TEST_F(StringScreen, PutColoredWithoutBufferDoesNothing) {
    // With no buffer, neither colour is set and nothing is written.
    String().PutColored(0x0C);
    EXPECT_EQ(screen_.text, -1);
    EXPECT_EQ(screen_.written, "");
}

} // namespace
