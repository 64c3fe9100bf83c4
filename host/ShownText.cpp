#include "host/ShownText.h"

#include <cstdio>

namespace host {

namespace {
constexpr size_t ShownCharacters = 60;

void AppendEscaped(std::string& shown, unsigned char c) {
    if (c == '\n') {
        shown += "\\n";
    } else if (c == '\t') {
        shown += "\\t";
    } else if (c == 0) {
        shown += "\\0";
    } else if (c < 0x20 || c == 0x7F) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        shown += escaped;
    } else {
        shown += static_cast<char>(c);
    }
}
} // namespace

std::string EscapedText(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) AppendEscaped(shown, c);
    return shown;
}

std::string ShownText(const std::string& text) {
    std::string shown;
    size_t characters = 0;
    for (unsigned char c : text) {
        bool continuation = (c & 0xC0) == 0x80;
        if (!continuation && characters++ == ShownCharacters) return shown + "...";
        AppendEscaped(shown, c);
    }
    return shown;
}

} // namespace host
