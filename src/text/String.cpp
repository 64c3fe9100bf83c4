/*
 * Implements String, a heap-held 8-bit text with a declared length and a buffer of at least that
 * length plus one byte, kept zero past the text. The visible text ends at the first zero byte, so
 * Text can be shorter than Length. Buffers come from Allocate and are freed by Release or the
 * destructor; a null buffer reads as "". Most operations return fresh Strings with zero-filled
 * buffers, while Assign, Delete, Resize and GetLine change the object in place, and positions
 * given to CharAt, Delete and SubString count from 1.
 */
#include "text/String.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <istream>
#include <new>
#include <utility>

#include "base/OutStream.h"
#include "platform/Platform.h"

namespace {

// Clamps to 0..kMaxLength, so a 70000-byte text is cut to kMaxLength.
int16_t ClampLength(long n) {
    if (n < 0) return 0;
    return n > String::kMaxLength ? String::kMaxLength : static_cast<int16_t>(n);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The digits of a number, most significant first, with an optional sign.
struct NumberDigits {
    char text[40] = {};
};

// A radix outside 2..36 gives an empty text. Digits above 9 are capitals, so 255 in radix 16 is
// "FF", and the do loop makes zero give "0". Forty bytes hold 32 binary digits and a sign.
NumberDigits Digits(uint32_t magnitude, bool negative, int radix) {
    NumberDigits out;
    if (radix < 2 || radix > 36) return out;
    char reversed[40];
    int count = 0;
    do {
        const uint32_t digit = magnitude % static_cast<uint32_t>(radix);
        reversed[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude != 0);
    int at = 0;
    if (negative) out.text[at++] = '-';
    while (count > 0) out.text[at++] = reversed[--count];
    return out;
}

NumberDigits SignedDigits(int32_t value, int radix) {
    // Only radix 10 shows a sign; other radixes print the two's-complement bits, so -1 in radix 16
    // is "FFFFFFFF".
    if (radix != 10) return Digits(static_cast<uint32_t>(value), false, radix);
    const bool negative = value < 0;
    // Negate in unsigned arithmetic so that the lowest value stays defined.
    const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return Digits(magnitude, negative, radix);
}

// Stands in for positions outside the buffer.
char scratchByte = 0;

} // namespace

// The old buffer is freed first, so a failed allocation leaves the String empty with length 0; the
// new buffer is zero-filled, terminator included.
bool String::Allocate(int16_t length) {
    Release();
    if (length < 0) length = 0;
    text_ = new (std::nothrow) char[static_cast<size_t>(length) + 1]();
    if (text_ == nullptr) return false;
    length_ = length;
    return true;
}

void String::Release() {
    delete[] text_;
    text_ = nullptr;
    length_ = 0;
}

String::String() = default;

// A count of zero or less leaves the String empty; otherwise the result has that Length with an
// empty Text.
String::String(int count) {
    if (count > 0) Allocate(ClampLength(count));
}

String::String(char c) {
    if (Allocate(1)) text_[0] = c;
}

String::String(const char* text) {
    // An empty text allocates nothing, so String("") equals String().
    if (text == nullptr || text[0] == '\0') return;
    const int16_t n = ClampLength(static_cast<long>(std::strlen(text)));
    if (Allocate(n)) std::memcpy(text_, text, static_cast<size_t>(n));
}

String::String(const char* text, int16_t count) {
    // The declared length is count even when text is shorter or null, and the remaining bytes stay
    // zero.
    if (!Allocate(count) || text == nullptr) return;
    for (int16_t i = 0; i < length_ && text[i] != '\0'; ++i) text_[i] = text[i];
}

// Radix 10 keeps the sign; other radixes print the 16-bit pattern, so -1 in radix 16 is "FFFF".
String::String(int16_t value, int radix)
    : String(radix == 10 ? SignedDigits(value, radix).text : Digits(static_cast<uint16_t>(value), false, radix).text) {}

String::String(int32_t value, int radix) : String(SignedDigits(value, radix).text) {}

String::String(uint32_t value, int radix) : String(Digits(value, false, radix).text) {}

String::String(const String& other) {
    // strcpy stops at other's first zero byte; the rest of the new buffer is already zero, so the
    // copy keeps other's declared length.
    if (other.length_ > 0 && Allocate(other.length_)) std::strcpy(text_, other.Text());
}

String& String::operator=(const String& other) { return Assign(other); }

String::~String() { delete[] text_; }

int16_t String::Length() const { return length_; }

// Never null: a String without a buffer reads as "".
const char* String::Text() const { return text_ != nullptr ? text_ : ""; }

// The length of the visible text, which can be less than Length.
int16_t String::TextLength() const { return static_cast<int16_t>(std::strlen(Text())); }

// Outside the text, the reference is to a shared scratch byte reset to 0, so a write through it
// reaches no String.
char& String::CharAt(int16_t pos) {
    if (text_ != nullptr && pos >= 1 && pos <= length_) return text_[pos - 1];
    scratchByte = 0;
    return scratchByte;
}

// Empty when the declared length is 0 or the text starts with a zero byte.
bool String::IsEmpty() const { return length_ == 0 || Text()[0] == '\0'; }

String& String::Assign(const String& other) {
    if (&other == this) return *this;
    // The buffer is replaced only when the lengths differ; if Allocate fails, text_ stays null and
    // the copy below is skipped.
    if (other.length_ != length_) {
        Release();
        if (other.length_ > 0) Allocate(other.length_);
    }
    if (text_ != nullptr) {
        // The buffer may be larger than the declared length after a Delete;
        // clearing up to the declared length keeps the tail zero.
        std::memset(text_, 0, static_cast<size_t>(length_) + 1);
        std::strcpy(text_, other.Text());
    }
    return *this;
}

String& String::Delete(int16_t pos, int16_t count) {
    // A position or count out of range leaves the String unchanged, and count is cut at the end:
    // Delete(3, 10) on "abcdef" leaves "ab".
    if (pos < 1 || pos > length_ || count < 1) return *this;
    if (count > length_ - pos + 1) count = static_cast<int16_t>(length_ - pos + 1);
    const int16_t from = static_cast<int16_t>(pos - 1 + count);
    // Move everything up to and including the byte at the declared length.
    std::memmove(text_ + pos - 1, text_ + from, static_cast<size_t>(length_ - from) + 1);
    length_ = static_cast<int16_t>(length_ - count);
    std::memset(text_ + length_, 0, static_cast<size_t>(count));
    return *this;
}

// A negative size or an unchanged length is ignored, and 0 frees the buffer. Otherwise the text is
// copied into n bytes, cut when it is longer and zero-padded when it is shorter.
void String::Resize(int16_t n) {
    if (n < 0 || n == length_) return;
    if (n == 0) {
        Release();
        return;
    }
    String resized(Text(), n);
    // The sized copy holds at most n bytes; swap it in.
    std::swap(text_, resized.text_);
    std::swap(length_, resized.length_);
}

// Changes this String and returns a copy of it rather than a reference.
String String::Append(const String& other) {
    Assign(Concat(other));
    return *this;
}

String String::Concat(const String& other) const {
    // The result's length is the sum of both declared lengths, clamped by String(int); the two
    // visible texts follow one another, cut to that room, and the rest stays zero. A Length-5
    // String holding "ab" plus "cd" gives Length 7 with the text "abcd".
    String result(static_cast<int>(length_) + other.length_);
    if (result.text_ == nullptr) return result;
    const size_t room = static_cast<size_t>(result.length_);
    const size_t own = std::strlen(Text());
    const size_t first = own < room ? own : room;
    std::memcpy(result.text_, Text(), first);
    const size_t theirs = std::strlen(other.Text());
    const size_t second = theirs < room - first ? theirs : room - first;
    std::memcpy(result.text_ + first, other.Text(), second);
    return result;
}

String String::SubString(int16_t start, int16_t count) const {
    if (count < 1) return String();
    const int16_t textLength = TextLength();
    // A start beyond the visible text gives count zero bytes, not an empty String.
    const char* from = (start >= 1 && start <= textLength) ? Text() + start - 1 : "";
    return String(from, count);
}

String String::TrimLeft() const {
    const char* text = Text();
    // The result keeps the declared length minus the blanks removed; the scan also stops at a zero
    // byte, which is not a blank.
    int16_t left = length_;
    while (left > 0 && IsBlank(*text)) {
        ++text;
        --left;
    }
    return String(text, left);
}

String String::TrimRight() const {
    const char* text = Text();
    // Works from the visible text, so blanks just before a zero byte are removed and the result's
    // length fits its text.
    int16_t n = TextLength();
    while (n > 0 && IsBlank(text[n - 1])) --n;
    return n == 0 ? String() : String(text, n);
}

// Only spaces and tabs count as blanks here.
String String::Trim() const { return TrimLeft().TrimRight(); }

String String::ToUpper() const {
    String result(static_cast<int>(length_));
    if (result.text_ == nullptr) return result;
    // Converts every byte up to the declared length, zeros included, so the result keeps the same
    // Length.
    for (int16_t i = 0; i < length_; ++i) result.text_[i] = Upper(text_[i]);
    return result;
}

String String::ToLower() const {
    String result(static_cast<int>(length_));
    if (result.text_ == nullptr) return result;
    for (int16_t i = 0; i < length_; ++i) result.text_[i] = Lower(text_[i]);
    return result;
}

String String::Format(const char* format, ...) {
    // The result keeps Length kScratch whatever the output's size, so its Text is often shorter.
    String result(static_cast<int>(kScratch));
    if (result.text_ == nullptr || format == nullptr) return result;
    va_list arguments;
    va_start(arguments, format);
    // At most 512 bytes of text and the terminator; longer output is cut.
    std::vsnprintf(result.text_, static_cast<size_t>(kScratch) + 1, format, arguments);
    va_end(arguments);
    return result;
}

bool String::Equals(const String& other) const {
    // Declared lengths must match first; bytes are then compared up to the first zero byte, so a
    // Length-3 "ab" differs from a Length-2 "ab", and two Strings without buffers are equal.
    if (length_ != other.length_) return false;
    for (int16_t i = 0; i < length_; ++i) {
        if (text_[i] != other.text_[i]) return false;
        if (text_[i] == '\0') return true;
    }
    return true;
}

bool String::NotEquals(const String& other) const { return !Equals(other); }

bool String::EqualsIgnoreCase(const String& other) const {
    // Lengths must match; the visible texts are then compared without regard to letter case until
    // both of them end.
    if (length_ != other.length_) return false;
    const char* a = Text();
    const char* b = other.Text();
    for (; *a != '\0' || *b != '\0'; ++a, ++b) {
        if (Upper(*a) != Upper(*b)) return false;
    }
    return true;
}

// strcmp compares the bytes as unsigned values, the terminator smallest.
bool String::Less(const String& other) const { return std::strcmp(Text(), other.Text()) < 0; }
// Like Less, these compare the visible texts only and ignore the declared lengths, unlike Equals.
bool String::Greater(const String& other) const { return std::strcmp(Text(), other.Text()) > 0; }
bool String::LessOrEqual(const String& other) const { return std::strcmp(Text(), other.Text()) <= 0; }
bool String::GreaterOrEqual(const String& other) const { return std::strcmp(Text(), other.Text()) >= 0; }

OutStream& String::Print(OutStream& stream) const {
    if (text_ == nullptr) return stream;
    // The text never runs past the declared length.
    return stream.write(text_, TextLength());
}

std::istream& String::GetLine(std::istream& stream) {
    // A String without a buffer reads nothing; the declared length sets how much of a line fits.
    if (text_ == nullptr || length_ < 1) return stream;
    std::memset(text_, 0, static_cast<size_t>(length_) + 1);
    // get stores at most length - 1 bytes and the terminator and leaves the
    // line feed in the stream.
    const bool wasGood = stream.good();
    // With Length 10, at most 9 bytes are stored; the rest of a longer line stays in the stream
    // for the next read.
    stream.get(text_, length_, '\n');
    // An empty line is a line read, not a failed read: get marks the stream
    // failed when a line feed comes first and nothing is stored, which would
    // stop every later read of it. The end of the stream stays a failure.
    if (wasGood && stream.gcount() == 0 && stream.fail() && !stream.bad() && !stream.eof()) {
        stream.clear(stream.rdstate() & ~std::ios::failbit);
    }
    return stream;
}

void String::PutColored(uint8_t attribute) const {
    if (text_ == nullptr) return;
    platform::Screen* screen = platform::Current().screen;
    if (screen == nullptr) return;
    // The low 4 bits of attribute give the text colour and the high 4 the background: 0x1E gives
    // colour 0xE on background 0x1.
    screen->SetTextColour(static_cast<uint8_t>(attribute & 0x0F));
    screen->SetBackground(static_cast<uint8_t>(attribute >> 4));
    // Only the visible text is sent, not the full declared length.
    screen->Put(text_, static_cast<size_t>(TextLength()));
}
