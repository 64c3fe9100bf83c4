/*
 * Formats printf-style text into a bounded buffer. FormatText walks the format, gathers each
 * conversion's flags, width and precision into a Spec and reads the argument at the size its
 * modifiers name; Number turns integers into digits with DivideBy, and Field lays out padding,
 * sign and text. Every character passes through Output, which stores only while room is left but
 * counts all, so the result is the full length.
 */
#include "dos/runtime/Format.h"

#include <cstdint>

namespace {

class Output {
public:
    Output(char* buffer, size_t size) : buffer_(buffer), size_(size) {}
    void Put(char c) {
        // One byte is always kept for the terminator: with size 5 and the text abcdefg, four
        // characters land and Finish reports 7.
        if (count_ + 1 < size_) buffer_[count_] = c;
        ++count_;
    }
    void Repeat(char c, int times) {
        for (int i = 0; i < times; ++i) Put(c);
    }
    int Finish() {
        // Terminates after the text, or in the last byte when the text was cut; a size of 0 writes
        // nothing.
        if (size_ > 0) buffer_[count_ < size_ ? count_ : size_ - 1] = '\0';
        return static_cast<int>(count_);
    }

private:
    char* buffer_;
    size_t size_;
    size_t count_ = 0;
};

struct Spec {
    bool left = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
};

void Field(Output& out, const Spec& spec, const char* text, int length, const char* sign) {
    int signLength = 0;
    while (sign[signLength] != '\0') ++signLength;
    // Only the part of the width not taken by sign and text is padded: width 6 for -42 gives a pad
    // of 3.
    const int pad = spec.width > length + signLength ? spec.width - length - signLength : 0;
    if (!spec.left && !spec.zero) out.Repeat(' ', pad);
    for (int i = 0; i < signLength; ++i) out.Put(sign[i]);
    // Zero padding goes after the sign and space padding before it, so %05d of -42 gives -0042.
    if (!spec.left && spec.zero) out.Repeat('0', pad);
    for (int i = 0; i < length; ++i) out.Put(text[i]);
    if (spec.left) out.Repeat(' ', pad);
}

// value / base, returning value % base: long division a bit at a time, as
// the 16-bit code has no 64-bit divide of its own.
unsigned DivideBy(uint64_t& value, unsigned base) {
    uint64_t quotient = 0;
    uint32_t remainder = 0;
    // Shifts the dividend's bits into the remainder from the top; the remainder stays below base,
    // so 32 bits hold it. For 25 by 10 the quotient becomes 2 and 5 is returned.
    for (int bit = 63; bit >= 0; --bit) {
        remainder = (remainder << 1) | static_cast<uint32_t>((value >> bit) & 1);
        quotient <<= 1;
        if (remainder >= base) {
            remainder -= base;
            quotient |= 1;
        }
    }
    value = quotient;
    return remainder;
}

void Number(Output& out, Spec spec, uint64_t magnitude, bool negative, unsigned base, bool upper) {
    char digits[24];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Precision 0 prints no digits for the value 0.
    while (magnitude != 0 || (n == 0 && spec.precision != 0)) {
        // Digits fill the array from its end, least significant first, so digits + sizeof digits -
        // n is where the number starts.
        digits[sizeof digits - 1 - n++] = set[DivideBy(magnitude, base)];
    }
    if (spec.precision >= 0) {
        // An explicit precision turns off the '0' flag; leading zeros up to the precision come
        // instead, capped at the array's 24 bytes.
        spec.zero = false;
        while (n < spec.precision && n < static_cast<int>(sizeof digits)) digits[sizeof digits - 1 - n++] = '0';
    }
    Field(out, spec, digits + sizeof digits - n, n, negative ? "-" : "");
}

} // namespace

namespace dos {

int FormatText(char* buffer, size_t size, const char* format, va_list args) {
    Output out(buffer, size);
    for (const char* f = format; *f != '\0'; ++f) {
        if (*f != '%') {
            out.Put(*f);
            continue;
        }
        Spec spec;
        for (++f;; ++f) {
            if (*f == '-') {
                spec.left = true;
            } else if (*f == '0') {
                spec.zero = true;
            } else {
                break;
            }
        }
        if (*f == '*') {
            spec.width = va_arg(args, int);
            // A negative width from '*' means left alignment at its absolute size.
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
            ++f;
        } else {
            while (*f >= '0' && *f <= '9') spec.width = spec.width * 10 + (*f++ - '0');
        }
        if (*f == '.') {
            ++f;
            spec.precision = 0;
            if (*f == '*') {
                spec.precision = va_arg(args, int);
                ++f;
            } else {
                while (*f >= '0' && *f <= '9') spec.precision = spec.precision * 10 + (*f++ - '0');
            }
        }
        int longs = 0;
        int shorts = 0;
        while (*f == 'l' || *f == 'h' || *f == 'z') {
            if (*f == 'l') ++longs;
            if (*f == 'h') ++shorts;
            ++f;
        }
        switch (*f) {
        case 'd':
        case 'i': {
            // Reads the argument at the width the modifiers name, then narrows for h and hh: %hhd
            // of 200 prints -56.
            int64_t value = longs >= 2 ? va_arg(args, long long) : longs == 1 ? va_arg(args, long) : va_arg(args, int);
            if (shorts == 1) value = static_cast<short>(value);
            if (shorts >= 2) value = static_cast<signed char>(value);
            // The negation is done in unsigned arithmetic, so the smallest int64_t value keeps its
            // full magnitude.
            const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
            Number(out, spec, magnitude, value < 0, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            uint64_t value = longs >= 2   ? va_arg(args, unsigned long long)
                             : longs == 1 ? va_arg(args, unsigned long)
                                          : va_arg(args, unsigned);
            if (shorts == 1) value = static_cast<unsigned short>(value);
            if (shorts >= 2) value = static_cast<unsigned char>(value);
            Number(out, spec, value, false, *f == 'u' ? 10 : 16, *f == 'X');
            break;
        }
        case 'p': Number(out, spec, reinterpret_cast<uintptr_t>(va_arg(args, void*)), false, 16, false); break;
        case 'c': {
            const char c = static_cast<char>(va_arg(args, int));
            Field(out, spec, &c, 1, "");
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (text == nullptr) text = "(null)";
            int length = 0;
            while (text[length] != '\0' && (spec.precision < 0 || length < spec.precision)) ++length;
            spec.zero = false;
            Field(out, spec, text, length, "");
            break;
        }
        case '%': out.Put('%'); break;
        case '\0':
            // Steps back so the loop's increment lands on the terminator and ends the walk there.
            --f; // a lone '%' at the end
            break;
        default:
            // An unknown conversion is copied out as the '%' and its letter; any flags and width
            // before it are dropped.
            out.Put('%');
            out.Put(*f);
            break;
        }
    }
    return out.Finish();
}

} // namespace dos
