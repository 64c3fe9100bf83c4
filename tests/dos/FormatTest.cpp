// The DOS runtime's formatting against the host C library's, which is the
// reference for what each conversion gives.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "dos/runtime/Format.h"

namespace {

// The buffer is prefilled with '#' so bytes the formatter leaves alone stay visible; returning
// "count:buffer" lets one comparison check both the returned length and every byte of the buffer,
// including the terminator.
std::string Ours(size_t size, const char* format, ...) {
    std::string out(size, '#');
    va_list args;
    va_start(args, format);
    // With size 0 a null pointer is passed, which vsnprintf accepts; FormatText must accept it too
    // and only count.
    const int n = dos::FormatText(size > 0 ? &out[0] : nullptr, size, format, args);
    va_end(args);
    return std::to_string(n) + ":" + out;
}

// Built exactly like Ours, so both sides see the same size, format and arguments.
std::string Host(size_t size, const char* format, ...) {
    std::string out(size, '#');
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(size > 0 ? &out[0] : nullptr, size, format, args);
    va_end(args);
    return std::to_string(n) + ":" + out;
}

// The stringized arguments label a failing comparison.
#define SAME(size, ...) EXPECT_EQ(Ours(size, __VA_ARGS__), Host(size, __VA_ARGS__)) << #__VA_ARGS__

TEST(DosFormat, ConversionsAsTheCLibraryGivesThem) {
    SAME(64, "%s|%-8s|%8s|%.2s|%-*s|", "abc", "ab", "ab", "abc", 5, "x");
    SAME(64, "%d %i %02d %04d %d %d", 7, -7, 5, 2026, 0, -2147483647 - 1);
    SAME(64, "%u %x %X %02X %08X %8x %-6X|", 4294967295u, 0xabcdu, 0xabcdu, 0xfu, 0x1234abcdu, 0x1fu, 0xa0u);
    SAME(64, "%ld %lu %lld %llu %llX", -123456789L, 123456789UL, -9000000000LL, 18446744073709551615ULL,
         0x123456789abcdefULL);
    SAME(64, "%c%c%3c|%-3c|", 'A', '\n', 'z', 'y');
    SAME(64, "100%% %5.3d %.0d|%-05d|", 7, 0, 3);
    // The length modifiers narrow the promoted int: 300 as unsigned char is 44, and 70000 as short
    // is 70000 - 65536 = 4464 on two's-complement hosts.
    SAME(64, "%hhu %hd", 300, 70000);
}

TEST(DosFormat, CutsToTheBufferAndCountsTheWholeText) {
    // With size 1 only the terminator fits, so the result is "6:" followed by a NUL; size 4 gives
    // "abc" plus NUL, and size 7 is just enough for the whole text.
    SAME(1, "%s", "abcdef");
    SAME(4, "%s", "abcdef");
    SAME(7, "%s", "abcdef");
    SAME(5, "%08X", 0xdeadbeefu);
    EXPECT_EQ(Ours(0, "%d", 12345), Host(0, "%d", 12345));
}

} // namespace
