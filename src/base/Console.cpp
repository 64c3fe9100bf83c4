/*
 * Routes formatted text and the console stream to the platform's standard output through one write
 * helper.
 */
#include "base/Console.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/Platform.h"

namespace {

void WriteOut(const char* text, size_t count) {
    // Writes nothing when the platform has no DOS layer or the count is zero.
    if (count > 0 && platform::Current().dos != nullptr) platform::Current().dos->WriteStdout(text, count);
}

// Unbuffered: every character reaches standard output at once, so the two
// channels keep their order.
class StdoutBuffer : public StreamBuffer {
protected:
    void overflow(char c) override { WriteOut(&c, 1); }
    void xsputn(const char* s, size_t n) override { WriteOut(s, n); }
};

} // namespace

int Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first pass consumes its va_list, so it measures on a copy and formats with the original.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0) {
        va_end(args);
        return needed;
    }
    std::vector<char> text(static_cast<size_t>(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    // Writes the needed bytes, leaving out the terminating zero that the extra byte held.
    WriteOut(text.data(), static_cast<size_t>(needed));
    return needed;
}

OutStream& Console() {
    static StdoutBuffer buffer;
    static OutStream stream(&buffer);
    return stream;
}
