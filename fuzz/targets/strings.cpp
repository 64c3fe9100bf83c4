// String and WideString driven by a byte script: each step picks an
// operation and its operands from the input. A model of every String (its
// declared length of bytes: the text, then zero bytes) is kept beside it
// and compared after each step, and the String's own invariants are
// checked: the text never runs past the declared length and the bytes
// behind the terminator are zero.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/FuzzSupport.h"
#include "text/String.h"
#include "text/WideString.h"

namespace {

// Each String slot has a Model beside it. An op byte picks slot a from its low two bits and slot b
// from the next two.
constexpr int kSlots = 4;

// Only ASCII a to z are raised; every other byte, including those above 0x7F, passes unchanged.
char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The declared-length bytes of a String: its text, then zero bytes.
struct Model {
    // The size of bytes is the declared length. The text ends at the first zero byte, and every
    // byte after that is zero.
    std::string bytes;

    std::string Text() const { return std::string(bytes.c_str()); }
    int Declared() const { return static_cast<int>(bytes.size()); }
    // The declared length is clamped to 0..kMaxLength, the text is cut to that many bytes and then
    // at its first zero, and zeros pad it back out. For example, Of("hello", 3) is "hel", and
    // Of("hi", 5) is "hi" followed by three zero bytes.
    static Model Of(const std::string& text, int declared) {
        Model m;
        if (declared < 0) declared = 0;
        if (declared > String::kMaxLength) declared = String::kMaxLength;
        std::string cut = text.substr(0, std::min<size_t>(text.size(), static_cast<size_t>(declared)));
        m.bytes = std::string(cut.c_str());
        m.bytes.resize(static_cast<size_t>(declared), '\0');
        return m;
    }
    // The declared length is the text's own length up to its first zero byte, so no zero padding
    // follows.
    static Model OfText(const std::string& text) {
        std::string t(text.c_str());
        return Of(t, static_cast<int>(t.size()));
    }
};

std::string Folded(std::string s) {
    for (char& c : s) c = Fold(c);
    return s;
}

// Find over the model: at each position of the declared length, the
// pattern's declared bytes compared pair by pair, a pair in which the
// pattern's byte is its terminator ending the comparison as a match.
int FindModel(const Model& in, const Model& pattern, bool fold) {
    // Reading past the declared bytes gives zero, standing for the terminator after the last
    // declared byte.
    auto at = [](const std::string& bytes, size_t i) { return i < bytes.size() ? bytes[i] : '\0'; };
    for (size_t i = 0; i < in.bytes.size(); ++i) {
        bool differs = false;
        // Since pattern.bytes.size() equals Declared(), the bound is effectively k < Declared(). A
        // pattern of declared length 0 therefore matches at position 1 of any non-empty model.
        for (size_t k = 0; k < pattern.bytes.size() + 1 && k < static_cast<size_t>(pattern.Declared()); ++k) {
            char a = at(in.bytes, i + k);
            char b = at(pattern.bytes, k);
            if (fold) {
                a = Fold(a);
                b = Fold(b);
            }
            // A zero in the pattern ends the comparison as a match only if the searched byte there
            // is zero too. For "ab" declared 4 and "b" declared 3, position 2 compares 'b' with
            // 'b', then zero with zero, and matches.
            if (a != b) {
                differs = true;
                break;
            }
            if (b == '\0') break;
        }
        // Positions are 1-based, and 0 means not found: "abc" searched for "bc" gives 2.
        if (!differs) return static_cast<int>(i) + 1;
    }
    return 0;
}

// Find compares the pattern at every position of the declared length, in
// the String as in the model: the cost is the product of the two lengths.
// Pairs past this product are left to the other operations, so one input
// stays well inside the time limit under the sanitizers.
bool TooLongToSearch(const Model& in, const Model& pattern) {
    // The product is taken in long so it cannot overflow. For example, declared 2000 against a
    // pattern of declared 1000 gives 2000 × 1001 = 2,002,000, which is skipped.
    return static_cast<long>(in.Declared()) * (pattern.Declared() + 1) > 2'000'000;
}

// The start of the last occurrence: Find in what is left of the text after
// each occurrence's first byte.
int FindLastModel(const Model& in, const Model& pattern) {
    // Only the text is searched, not its trailing zeros. Each hit adds its position and drops the
    // bytes up to and including the occurrence's first byte. For "abab" and "ab": 1, then 2 in
    // "bab", then none, so the result is 3.
    Model rest = Model::OfText(in.Text());
    int total = 0;
    for (;;) {
        const int p = FindModel(rest, pattern, false);
        if (p == 0) return total;
        total += p;
        rest.bytes.erase(0, static_cast<size_t>(p));
    }
}

void DeleteModel(Model& m, int pos, int count) {
    // Positions outside 1..declared and counts below 1 change nothing. erase clips the count at
    // the end, so deleting 100 bytes from position 3 of 5 bytes leaves 2 declared bytes.
    if (pos < 1 || pos > m.Declared() || count < 1) return;
    m.bytes.erase(static_cast<size_t>(pos - 1), static_cast<size_t>(count));
}

// For failure messages: the first 80 bytes, non-printable ones as \xNN, then "..." if there were
// more, and the full size in parentheses.
std::string Show(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes.substr(0, 80)) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + (bytes.size() > 80 ? "..." : "") + " (" + std::to_string(bytes.size()) + ")";
}

// The String's declared bytes as the program sees them through CharAt.
std::string Declared(String& s) {
    std::string bytes;
    // The pos > 0 test ends the loop when the int16_t counter wraps after 32767, where pos <=
    // Length alone would keep it running.
    for (int16_t pos = 1; pos <= s.Length() && pos > 0; ++pos) bytes += s.CharAt(pos);
    return bytes;
}

void Expect(String& s, const Model& m, const char* what) {
    FUZZ_CHECK(s.Length() >= 0, what);
    FUZZ_CHECK(s.Text() != nullptr, what);
    FUZZ_CHECK(s.TextLength() <= s.Length(), std::string(what) + ": text longer than declared length");
    // A String of declared length 0 must still offer a terminated empty text.
    if (s.Length() == 0) FUZZ_CHECK(s.Text()[0] == '\0', what);
    const std::string bytes = Declared(s);
    FUZZ_CHECK(bytes == m.bytes, std::string(what) + ": " + Show(bytes) + " expected " + Show(m.bytes));
    FUZZ_CHECK(std::string(s.Text()) == m.Text(), what);
    FUZZ_CHECK(s.IsEmpty() == m.Text().empty(), what);
}

std::string TextOf(const std::vector<uint8_t>& piece) { return std::string(piece.begin(), piece.end()); }

// Operations on WideString: widening, narrowing and bounded unit reads.
void WideStep(FuzzInput& in) {
    const std::vector<uint8_t> piece = in.Piece();
    const std::string text = TextOf(piece);
    // The piece is used both as raw bytes and, through plain, as text cut at its first zero byte.
    const std::string plain(text.c_str());
    switch (in.Byte() % 4) {
    case 0: {
        WideString w(text.c_str());
        FUZZ_CHECK(w.Length() == static_cast<int>(plain.size()), "WideString from text: length");
        // The byte size includes a two-byte terminator, so a length of 3 gives 8.
        FUZZ_CHECK(w.ByteSize() == (w.Length() + 1) * 2, "WideString byte size");
        const char* narrow = w.Narrow();
        FUZZ_CHECK(narrow != nullptr && plain == narrow, "WideString narrows back to its text");
        WideString copy(w);
        FUZZ_CHECK(copy.Equals(w) && !copy.NotEquals(w), "copy equals");
        break;
    }
    case 1: {
        // Units read from a buffer of exactly the piece's size: the length
        // never passes the room given.
        const int16_t room = static_cast<int16_t>(piece.size() / 2);
        if (room == 0) break;
        std::vector<uint8_t> units(piece.begin(), piece.begin() + room * 2);
        const int16_t n = WideString::UnitLength(units.data(), room);
        FUZZ_CHECK(n >= 0 && n <= room, "UnitLength within its room");
        WideString w(units.data(), room);
        FUZZ_CHECK(w.Length() == n, "WideString from units: length");
        for (int16_t i = 0; i < n; ++i) {
            FUZZ_CHECK(w.Units()[2 * i] == units[2 * i] && w.Units()[2 * i + 1] == units[2 * i + 1], "units copied");
        }
        // A zero unit follows the n units even when the source had none within room.
        FUZZ_CHECK(w.Units()[2 * n] == 0 && w.Units()[2 * n + 1] == 0, "units terminated");
        break;
    }
    case 2: {
        const int16_t given = static_cast<int16_t>(in.Byte());
        // size goes in as the buffer's capacity, 0 to 255 bytes, and must come back as the bytes
        // written or -1.
        int16_t size = given;
        std::vector<uint8_t> buffer(static_cast<size_t>(given > 0 ? given : 1));
        const int16_t count = static_cast<int16_t>(piece.size());
        WideString::Widen(text.c_str(), count, buffer.data(), size);
        // Each of count bytes takes two bytes, plus two for the terminator: a 5-byte piece needs
        // 12. count is the whole piece, even past a zero byte, but only the bytes before that zero
        // are checked.
        if (given < (count + 1) * 2) {
            FUZZ_CHECK(size == -1, "Widen refuses a small buffer");
        } else {
            FUZZ_CHECK(size == (count + 1) * 2, "Widen size");
            for (size_t i = 0; i < plain.size(); ++i) {
                FUZZ_CHECK(buffer[2 * i] == static_cast<uint8_t>(plain[i]) && buffer[2 * i + 1] == 0, "Widen units");
            }
        }
        break;
    }
    default: {
        const int16_t given = static_cast<int16_t>(in.Byte());
        int16_t size = given;
        std::vector<char> buffer(static_cast<size_t>(given > 0 ? given : 1));
        const int16_t byteSize = static_cast<int16_t>(piece.size());
        static const uint8_t none = 0;
        WideString::NarrowInto(piece.empty() ? &none : piece.data(), byteSize, buffer.data(), size);
        // The last two bytes are taken as the terminator unit, so 6 bytes give n = 2. One byte
        // gives n = -1 and is refused, and a buffer of exactly n bytes is accepted.
        const int n = byteSize / 2 - 1;
        if (byteSize == 0) {
            FUZZ_CHECK(size == 0, "NarrowInto of nothing");
        } else if (n < 0 || given < n) {
            FUZZ_CHECK(size == -1, "NarrowInto refuses");
        } else {
            FUZZ_CHECK(size == n, "NarrowInto size");
            // Each narrowed byte is the low byte of its unit.
            for (int i = 0; i < n; ++i)
                FUZZ_CHECK(buffer[static_cast<size_t>(i)] == static_cast<char>(piece[2 * static_cast<size_t>(i)]),
                           "NarrowInto bytes");
        }
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    String s[kSlots];
    Model m[kSlots];
    int steps = 0;
    // There are at most 64 steps. Each step reads an op byte for the slots, then an operation
    // byte.
    while (in.Left() > 0 && steps++ < 64) {
        const uint8_t op = in.Byte();
        // For example, op 27 gives a = 3 and b = 2.
        const int a = op % kSlots;
        const int b = (op / kSlots) % kSlots;
        switch (in.Byte() % 24) {
        case 0: { // from a text
            const std::string t = TextOf(in.Piece());
            s[a] = String(t.c_str());
            m[a] = Model::OfText(t);
            break;
        }
        case 1: { // sized text
            const std::string t = TextOf(in.Piece());
            const int16_t count = static_cast<int16_t>(in.Word() % 700);
            s[a] = String(t.c_str(), count);
            m[a] = Model::Of(std::string(t.c_str()), count);
            break;
        }
        case 2: { // sized empty
            // The cast to int16_t before % keeps the sign, so count ranges over -1199..1199; the
            // model turns negatives into declared length 0.
            const int count = static_cast<int16_t>(in.Word()) % 1200;
            s[a] = String(count);
            m[a] = Model::Of("", count);
            break;
        }
        case 3: { // append
            // The expectation is built before the append because a and b may be the same slot. Its
            // text is the joined texts, its declared length is the sum of both, and Of clamps it
            // at kMaxLength.
            const Model expected = Model::Of(m[a].Text() + m[b].Text(), m[a].Declared() + m[b].Declared());
            // Append receives a separate copy of s[b], so when a equals b it does not read the
            // String it is writing.
            String other(s[b]);
            s[a].Append(other);
            m[a] = expected;
            break;
        }
        case 4: { // concat
            const String c = s[a].Concat(s[b]);
            // The result goes to slot a + 1, which is one of the three slots checked after every
            // step.
            s[(a + 1) % kSlots] = c;
            m[(a + 1) % kSlots] = Model::Of(m[a].Text() + m[b].Text(), m[a].Declared() + m[b].Declared());
            break;
        }
        case 5: { // delete
            const int16_t pos = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
            const int16_t count = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
            s[a].Delete(pos, count);
            DeleteModel(m[a], pos, count);
            break;
        }
        case 6: { // resize
            // n ranges from -384 to 381 in steps of 3. For a negative n, or the current length,
            // the model is left as it was.
            const int16_t n = static_cast<int16_t>(static_cast<int8_t>(in.Byte()) * 3);
            s[a].Resize(n);
            if (n >= 0 && n != m[a].Declared()) m[a] = Model::Of(m[a].Text(), n);
            break;
        }
        case 7: { // substring
            const int16_t start = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
            const int16_t count = static_cast<int16_t>(static_cast<int8_t>(in.Byte()));
            const String r = s[a].SubString(start, count);
            const int c = (a + 1) % kSlots;
            s[c] = r;
            const std::string t = m[a].Text();
            // A count below 1 gives declared length 0. Otherwise the text from the 1-based start
            // is taken with declared length count: "hello" with start 2 and count 3 gives "ell",
            // and start 9 with count 2 gives two zero bytes.
            if (count < 1) {
                m[c] = Model();
            } else {
                const std::string from =
                    (start >= 1 && start <= static_cast<int>(t.size())) ? t.substr(static_cast<size_t>(start - 1)) : "";
                m[c] = Model::Of(from, count);
            }
            break;
        }
        case 8: { // find, both ways
            if (TooLongToSearch(m[a], m[b])) break;
            // Both sides answer with 1-based positions, and 0 when there is no match.
            FUZZ_CHECK(s[a].Find(s[b]) == FindModel(m[a], m[b], false), "Find");
            FUZZ_CHECK(s[a].FindIgnoreCase(s[b]) == FindModel(m[a], m[b], true), "FindIgnoreCase");
            break;
        }
        case 9:
            // FindLast takes time quadratic in the text; long texts are left
            // to the other operations.
            if (m[a].Text().size() > 1024) break;
            // FindLast uses the same 1-based positions, with 0 for no occurrence.
            FUZZ_CHECK(s[a].FindLast(s[b]) == FindLastModel(m[a], m[b]), "FindLast");
            break;
        case 10: { // after
            if (TooLongToSearch(m[a], m[b])) break;
            // After searches without regard to case. What follows the match is the rest after the
            // first p + declared - 1 bytes: "abcdef" and "cd" give p = 3, a cut of 4, and "ef".
            // Slot a's model is cut accordingly.
            const int p = FindModel(m[a], m[b], true);
            String fallback("none");
            const String r = s[a].After(s[b], fallback);
            if (p != 0) {
                const long cut = static_cast<long>(p) + m[b].Declared() - 1;
                DeleteModel(m[a], 1, static_cast<int>(std::min<long>(cut, String::kMaxLength)));
                String copy(r);
                Expect(copy, m[a], "After: result is what is left");
            } else {
                FUZZ_CHECK(std::strcmp(r.Text(), "none") == 0, "After: fallback");
            }
            break;
        }
        case 11: { // before
            if (TooLongToSearch(m[a], m[b])) break;
            const int p = FindModel(m[a], m[b], true);
            String r = s[a].Before(s[b], String("none"));
            // A match at position 1 leaves an empty result of declared length 0. Otherwise the
            // text before the match is kept with declared length p - 1: "abcdef" and "cd" give
            // "ab".
            if (p == 0) {
                FUZZ_CHECK(std::strcmp(r.Text(), "none") == 0, "Before: fallback");
            } else if (p == 1) {
                Expect(r, Model(), "Before at position 1");
            } else {
                const std::string t = m[a].Text();
                Expect(r, Model::Of(t, p - 1), "Before");
            }
            break;
        }
        case 12: { // before last
            if (m[a].Text().size() > 1024) break;
            // The result is the text before the last occurrence, declared p - 1 bytes long.
            const int p = FindLastModel(m[a], m[b]);
            String r = s[a].BeforeLast(s[b], String("none"));
            if (p == 0) {
                FUZZ_CHECK(std::strcmp(r.Text(), "none") == 0, "BeforeLast: fallback");
            } else {
                Expect(r, Model::Of(m[a].Text(), p - 1), "BeforeLast");
            }
            break;
        }
        case 13: { // splitting on one byte; the text is kept within 511 bytes
            if (m[a].Text().size() > 511) break;
            const char c = static_cast<char>(in.Byte());
            const std::string t = m[a].Text();
            String after = s[a].AfterChar(c, String("none"));
            // A zero byte never occurs in a text, so c == 0 always takes the fallback.
            const size_t hit = c == '\0' ? std::string::npos : t.find(c);
            if (hit == std::string::npos) {
                FUZZ_CHECK(std::strcmp(after.Text(), "none") == 0, "AfterChar: fallback");
            } else {
                Expect(after, Model::OfText(t.substr(hit + 1)), "AfterChar");
            }
            String token = s[a].FirstToken(c, String("none"));
            size_t start = 0;
            // Leading c bytes are skipped and the token runs to the next c: "--ab-cd" split on '-'
            // gives "ab", and "---" gives the fallback.
            if (c != '\0') {
                while (start < t.size() && t[start] == c) ++start;
            }
            if (start == t.size()) {
                FUZZ_CHECK(std::strcmp(token.Text(), "none") == 0, "FirstToken: fallback");
            } else {
                const size_t end = c == '\0' ? std::string::npos : t.find(c, start);
                Expect(token,
                       Model::OfText(t.substr(start, end == std::string::npos ? std::string::npos : end - start)),
                       "FirstToken");
            }
            // The text after the first c, then again after the first c of
            // that while something follows it.
            String last = s[a].AfterLastChar(c, String("none"));
            // The result is taken after the first c, then again while anything follows a further
            // c. So "a.b.c" gives "c", "a.b." gives "b.", and "a." takes the fallback.
            auto afterChar = [c](const std::string& x) {
                const size_t at = c == '\0' ? std::string::npos : x.find(c);
                return at == std::string::npos ? std::string() : x.substr(at + 1);
            };
            std::string r = afterChar(t);
            if (r.empty()) {
                FUZZ_CHECK(std::strcmp(last.Text(), "none") == 0, "AfterLastChar: fallback");
            } else {
                for (std::string next = afterChar(r); !next.empty(); next = afterChar(r)) r = next;
                Expect(last, Model::OfText(r), "AfterLastChar");
            }
            break;
        }
        case 14: { // between
            if (m[a].Text().size() > 511) break;
            const char open = static_cast<char>(in.Byte());
            const char close = static_cast<char>(in.Byte());
            const std::string t = m[a].Text();
            String r = s[a].Between(open, close);
            // With no open byte the result is empty, not a fallback. Otherwise close bytes right
            // after the open are skipped and the text runs to the next close: "k[]]ab]z" with '['
            // and ']' gives "ab".
            const size_t hit = open == '\0' ? std::string::npos : t.find(open);
            if (hit == std::string::npos) {
                Expect(r, Model(), "Between: no open byte");
                break;
            }
            size_t start = hit + 1;
            if (close != '\0') {
                while (start < t.size() && t[start] == close) ++start;
            }
            const size_t end = close == '\0' ? std::string::npos : t.find(close, start);
            Expect(r, Model::OfText(t.substr(start, end == std::string::npos ? std::string::npos : end - start)),
                   "Between");
            break;
        }
        case 15: { // trims
            // TrimLeft keeps the declared length minus the blanks removed, so trailing zeros
            // survive: "  ab" declared 6 becomes "ab" declared 4. TrimRight declares only the
            // trimmed text.
            auto trimLeft = [](const Model& x) {
                std::string t = x.Text();
                size_t n = 0;
                while (n < t.size() && IsBlank(t[n])) ++n;
                return Model::Of(t.substr(n), x.Declared() - static_cast<int>(n));
            };
            auto trimRight = [](const Model& x) {
                std::string t = x.Text();
                while (!t.empty() && IsBlank(t.back())) t.pop_back();
                return Model::OfText(t);
            };
            String l = s[a].TrimLeft();
            Expect(l, trimLeft(m[a]), "TrimLeft");
            String r = s[a].TrimRight();
            Expect(r, trimRight(m[a]), "TrimRight");
            String both = s[a].Trim();
            // The right trim is applied last, so the declared length of Trim's result is the
            // trimmed text's length.
            Expect(both, trimRight(trimLeft(m[a])), "Trim");
            break;
        }
        case 16: { // case
            String up = s[a].ToUpper();
            Model expected = m[a];
            // Every declared byte is folded; zero bytes stay zero.
            for (char& c : expected.bytes) c = Fold(c);
            Expect(up, expected, "ToUpper");
            String low = s[a].ToLower();
            Model lowered = m[a];
            for (char& c : lowered.bytes) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            Expect(low, lowered, "ToLower");
            break;
        }
        case 17: { // comparisons
            // Equals compares every declared byte, so equal texts with different declared lengths
            // differ. The case-blind test also needs equal declared lengths, and the orderings
            // look at the texts alone.
            FUZZ_CHECK(s[a].Equals(s[b]) == (m[a].bytes == m[b].bytes), "Equals");
            FUZZ_CHECK(s[a].NotEquals(s[b]) == !s[a].Equals(s[b]), "NotEquals");
            FUZZ_CHECK(s[a].EqualsIgnoreCase(s[b]) ==
                           (m[a].Declared() == m[b].Declared() && Folded(m[a].Text()) == Folded(m[b].Text())),
                       "EqualsIgnoreCase");
            const int order = std::strcmp(m[a].Text().c_str(), m[b].Text().c_str());
            FUZZ_CHECK(s[a].Less(s[b]) == (order < 0) && s[a].Greater(s[b]) == (order > 0), "ordering");
            FUZZ_CHECK(s[a].LessOrEqual(s[b]) == (order <= 0) && s[a].GreaterOrEqual(s[b]) == (order >= 0), "ordering");
            break;
        }
        case 18: { // format: cut at 512 bytes of text, declared length 512
            const std::string t = TextOf(in.Piece()) + TextOf(in.Piece()) + TextOf(in.Piece());
            const int32_t n = static_cast<int32_t>(in.Dword());
            // The model joins the texts as %s reads them, up to the first zero, and uses
            // std::to_string, which matches %d for every int32_t, including negatives.
            s[a] = String::Format("%s|%d|%s", t.c_str(), n, t.c_str());
            const std::string plain(t.c_str());
            m[a] = Model::Of(plain + "|" + std::to_string(n) + "|" + plain, String::kScratch);
            break;
        }
        case 19: { // numbers in radix 10 and 16
            const int32_t n = static_cast<int32_t>(in.Dword());
            // Radix 10 is signed decimal. The radix-16 constructor takes the value as unsigned,
            // with upper-case digits and no prefix, so -1 gives "FFFFFFFF".
            s[a] = String(n, 10);
            m[a] = Model::OfText(std::to_string(n));
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", static_cast<uint32_t>(n));
            String h(static_cast<uint32_t>(n), 16);
            Expect(h, Model::OfText(hex), "radix 16");
            break;
        }
        case 20: // assignment
            s[a] = s[b];
            m[a] = m[b];
            break;
        case 21: { // a write through CharAt inside the text
            // pos is 1..256, and c | 1 is odd, so it is never zero and cannot move the terminator.
            // Positions between the text's end and the declared length are not written.
            const int16_t pos = static_cast<int16_t>(in.Byte() + 1);
            const char c = static_cast<char>(in.Byte() | 1);
            if (pos <= static_cast<int>(m[a].Text().size())) {
                s[a].CharAt(pos) = c;
                m[a].bytes[static_cast<size_t>(pos - 1)] = c;
            } else if (pos > m[a].Declared()) {
                // Outside the declared length: the shared scratch byte.
                s[a].CharAt(pos) = c;
            }
            break;
        }
        case 22: WideStep(in); break;
        default: { // long texts to reach the length limits
            const std::vector<uint8_t> piece = in.Piece();
            // An option byte of 0xF0 or more gives 1600 copies instead of 40. Copying stops once
            // the text reaches 34000 bytes, and Of clamps the model to kMaxLength.
            const int repeat = in.Byte() < 0xF0 ? 1 : 40;
            std::string t;
            for (int i = 0; i < repeat * 40 && t.size() < 34000; ++i) t += TextOf(piece);
            s[a] = String(t.c_str());
            m[a] = Model::OfText(t);
            break;
        }
        }
        // The Strings the step may have touched.
        Expect(s[a], m[a], "after the step");
        // Slot b is checked because it was read, and slot a + 1 because Concat and SubString write
        // there.
        Expect(s[b], m[b], "after the step");
        Expect(s[(a + 1) % kSlots], m[(a + 1) % kSlots], "after the step");
    }
    return 0;
}
