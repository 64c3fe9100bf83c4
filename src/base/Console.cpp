#include "base/Console.h"

#include <cstdarg>
#include <cstdio>
#include <streambuf>
#include <vector>

#include "platform/Platform.h"

namespace {

void WriteOut(const char* text, size_t count) {
    if (count > 0 && platform::Current().dos != nullptr) platform::Current().dos->WriteStdout(text, count);
}

// Unbuffered: every character reaches standard output at once, so the two
// channels keep their order.
class StdoutBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        WriteOut(&ch, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        WriteOut(s, static_cast<size_t>(n));
        return n;
    }
};

} // namespace

int Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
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
    WriteOut(text.data(), static_cast<size_t>(needed));
    return needed;
}

std::ostream& Console() {
    static StdoutBuffer buffer;
    static std::ostream stream(&buffer);
    return stream;
}
