// Number texts of String: formatters and readers.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "text/String.h"

namespace {

// A formatted number text; every number format here fits 40 bytes.
String Printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
String Printed(const char* format, ...) {
    char text[40];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return String(text);
}

// Decimal and octal: a field of 8 so short numbers gain leading blanks,
// which Trim removes again; longer numbers stay whole.
String Decimal(uint32_t value) { return Printed("%*lu", 8, static_cast<unsigned long>(value)).Trim(); }
// Printed here as digits only, with no leading 0.
String Octal(uint32_t value) { return Printed("%*lo", 8, static_cast<unsigned long>(value)).Trim(); }

// Writes bits characters, most significant first; text has room for 32 and a terminator. Value 5
// with 8 bits gives "00000101".
String Binary(uint32_t value, int bits) {
    char text[33] = {};
    for (int i = 0; i < bits; ++i) text[i] = ((value >> (bits - 1 - i)) & 1u) != 0 ? '1' : '0';
    return String(text);
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDecimalDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Letters past 'F' are mapped too, 'Z' to 35, so callers compare the result with their base; any
// other character, the terminator included, gives 99, above every base used.
int DigitValue(char c) {
    if (IsDecimalDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 99;
}

// Space plus the range from '\t' to '\r': tab, line feed, vertical tab, form feed and carriage
// return.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// text[1] is read only when text[0] is '0', so a one-character text stops at its terminator.
bool BeginsWith0x(const char* text) { return text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

} // namespace

// Masking keeps only the low 8 bits: Dec8(0x1FF) is "255".
String String::Dec8(uint32_t value) { return Decimal(value & 0xFFu); }
String String::Dec16(uint32_t value) { return Decimal(value & 0xFFFFu); }
String String::Dec32(uint32_t value) { return Decimal(value); }
// The value is widened with its sign, so -1 becomes 0xFFFFFFFF and prints as "4294967295".
String String::DecSigned16(int16_t value) { return Decimal(static_cast<uint32_t>(static_cast<int32_t>(value))); }

// The precision pads with leading zeros and the digits are capitals: Hex8(0xA) is "0A".
String String::Hex8(uint32_t value) { return Printed("%.*X", 2, value & 0xFFu); }
String String::Hex16(uint32_t value) { return Printed("%.*X", 4, value & 0xFFFFu); }
String String::Hex32(uint32_t value) { return Printed("%.*lX", 8, static_cast<unsigned long>(value)); }

// digits is a minimum, clamped to 1..8: HexMin(0x12345, 2) gives "12345".
String String::HexMin(uint32_t value, int16_t digits) {
    if (digits < 1) digits = 1;
    if (digits > 8) digits = 8;
    return Printed("%.*lX", digits, static_cast<unsigned long>(value));
}

String String::Oct8(uint32_t value) { return Octal(value & 0xFFu); }
String String::Oct16(uint32_t value) { return Octal(value & 0xFFFFu); }
String String::Oct32(uint32_t value) { return Octal(value); }

String String::Bin8(uint32_t value) { return Binary(value, 8); }
String String::Bin16(uint32_t value) { return Binary(value, 16); }
String String::Bin32(uint32_t value) { return Binary(value, 32); }

// Hex0x16(0x2A) is "0x002A".
String String::Hex0x8(uint32_t value) { return String("0x").Concat(Hex8(value)); }
String String::Hex0x16(uint32_t value) { return String("0x").Concat(Hex16(value)); }
String String::Hex0x32(uint32_t value) { return String("0x").Concat(Hex32(value)); }

// HexDec8(255) is "0xFF (255)".
String String::HexDec8(uint32_t value) { return Hex0x8(value).Concat(" (").Concat(Dec8(value)).Concat(")"); }
String String::HexDec16(uint32_t value) { return Hex0x16(value).Concat(" (").Concat(Dec16(value)).Concat(")"); }
String String::HexDec32(uint32_t value) { return Hex0x32(value).Concat(" (").Concat(Dec32(value)).Concat(")"); }

uint32_t String::ToULong() const {
    const char* text = Text();
    while (IsSpace(*text)) ++text;
    // A text with a leading minus reads as 0.
    if (*text == '-') return 0;
    if (*text == '+') ++text;
    int base = 10;
    if (BeginsWith0x(text)) {
        base = 16;
        text += 2;
    } else if (*text == '0') {
        base = 8;
    }
    uint64_t value = 0;
    // The loop stops at the first character whose value is not below the base, the terminator
    // included: "0x1G" stops at 'G' and gives 1, and "089" stops at '8' and gives 0.
    for (; DigitValue(*text) < base; ++text) {
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(*text));
        // Checked after each digit in 64-bit arithmetic, so the value cannot wrap before the
        // check; a larger value saturates at UINT32_MAX.
        if (value > UINT32_MAX) return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

// Only unsigned digits pass, so a sign or a blank gives fallback, and so do "0x" alone and the
// empty text.
uint32_t String::ToULongOr(uint32_t fallback) const {
    // The checks run over the declared length, so a text shorter than it
    // fails at its terminator.
    const char* text = Text();
    if (length_ >= 2 && BeginsWith0x(text)) {
        if (length_ == 2) return fallback;
        for (int16_t i = 2; i < length_; ++i) {
            if (!IsHexDigit(text[i])) return fallback;
        }
    } else {
        if (length_ == 0) return fallback;
        for (int16_t i = 0; i < length_; ++i) {
            if (!IsDecimalDigit(text[i])) return fallback;
        }
    }
    // Parsing is left to ToULong, so a decimal text with a leading 0 such as "017" is read as
    // octal and gives 15.
    return ToULong();
}

// The fallback is sign-extended through int32_t, so -1 ends as 0xFFFFFFFF.
uint32_t String::ToULongOr(int16_t fallback) const { return ToULongOr(static_cast<int32_t>(fallback)); }

// A negative fallback wraps: -1 gives 4294967295.
uint32_t String::ToULongOr(int32_t fallback) const { return ToULongOr(static_cast<uint32_t>(fallback)); }

// strtod reads as much as it can; a text with no number gives 0.0.
double String::ToDouble() const { return std::strtod(Text(), nullptr); }

// Accepts only digits and at most one point, so a sign, an exponent or a blank gives fallback; "."
// alone passes, and strtod then reads it as 0.
double String::ToDoubleOr(float fallback) const {
    if (length_ == 0) return fallback;
    const char* text = Text();
    int points = 0;
    for (int16_t i = 0; i < length_; ++i) {
        if (text[i] == '.') {
            if (++points > 1) return fallback;
        } else if (!IsDecimalDigit(text[i])) {
            return fallback;
        }
    }
    return ToDouble();
}

// Gives "0x" followed by the digits with their letter case kept, dropping an optional leading 0x
// and a trailing h; any other non-hex character gives an empty String. "1Fh" becomes "0x1F", and
// an empty text becomes "0x".
String String::NormalizeHex() const {
    // At most 511 digits are taken; longer texts are cut there.
    constexpr int16_t kMaxDigits = 511;
    const char* text = Text();
    int16_t start = 0;
    int16_t count = length_;
    if (length_ >= 2 && BeginsWith0x(text)) {
        start = 2;
        count = static_cast<int16_t>(length_ - 2);
    }
    // The initializer zeroes the remaining bytes, so the result is terminated wherever the digits
    // stop.
    char result[2 + kMaxDigits + 1] = {'0', 'x'};
    int16_t at = 2;
    for (int16_t i = 0; i < count && i < kMaxDigits; ++i) {
        const char c = text[start + i];
        // Only the last character of the text can be the h suffix.
        if (i == count - 1 && (c == 'h' || c == 'H')) break;
        if (!IsHexDigit(c)) return String();
        result[at++] = c;
    }
    return String(result);
}
