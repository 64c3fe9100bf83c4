// The C library functions the program uses: memory, strings, formatting.
// Built with -fno-builtin, so that the compiler does not turn these loops
// back into calls of themselves.
#include <cstdarg>
#include <cstddef>

#include "dos/runtime/Format.h"

extern "C" {

void* memcpy(void* to, const void* from, size_t count) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    while (count-- > 0) *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, size_t count) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    // Copies forward when the destination starts below the source and backward otherwise, so bytes
    // of overlapping ranges are read before they are overwritten; the backward loop decrements
    // count first, so d[count-1] is the first byte written.
    if (d < s) {
        while (count-- > 0) *d++ = *s++;
    } else {
        while (count-- > 0) d[count] = s[count];
    }
    return to;
}

void* memset(void* to, int value, size_t count) {
    auto* d = static_cast<unsigned char*>(to);
    while (count-- > 0) *d++ = static_cast<unsigned char>(value);
    return to;
}

int memcmp(const void* a, const void* b, size_t count) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < count; ++i) {
        // Bytes compare as unsigned, so 0x80 sorts after 0x7F; the result is only -1, 0 or 1,
        // never the difference.
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}

void* memchr(const void* from, int value, size_t count) {
    const auto* s = static_cast<const unsigned char*>(from);
    for (size_t i = 0; i < count; ++i) {
        if (s[i] == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(s + i);
    }
    return nullptr;
}

size_t strlen(const char* text) {
    size_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

int strncmp(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
        // A shared terminator ends the comparison, so strings equal up to their end compare equal
        // without a read past it.
        if (x == 0) break;
    }
    return 0;
}

// The largest size_t as the count lets strncmp run until a difference or the shared terminator.
int strcmp(const char* a, const char* b) { return strncmp(a, b, static_cast<size_t>(-1)); }

char* strchr(const char* text, int c) {
    for (;; ++text) {
        // The match is tested before the end, so searching for '\0' returns a pointer to the
        // terminator.
        if (*text == static_cast<char>(c)) return const_cast<char*>(text);
        if (*text == '\0') return nullptr;
    }
}

char* strcpy(char* to, const char* from) {
    char* d = to;
    while ((*d++ = *from++) != '\0') {}
    return to;
}

// Both entries hand off to FormatText, which returns the length of the whole text even when size
// cuts it.
int vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    return dos::FormatText(buffer, size, format, args);
}

int snprintf(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = dos::FormatText(buffer, size, format, args);
    va_end(args);
    return n;
}

} // extern "C"
