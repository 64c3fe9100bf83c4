/*
 * Escapes text for terminals. Escape walks the bytes, writing a C1 control as two hex escapes,
 * keeping the bytes `kept` lists and handing the rest to AppendEscaped; the public functions
 * choose what to keep, and ShownText shortens long values first.
 */
#include "host/ShownText.h"

#include <cstdio>
#include <cstring>

namespace host {

namespace {
constexpr size_t ShownCharacters = 60;

void AppendHex(std::string& shown, unsigned char c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
    shown += escaped;
}

void AppendEscaped(std::string& shown, unsigned char c) {
    if (c == '\n') {
        shown += "\\n";
    } else if (c == '\t') {
        shown += "\\t";
    } else if (c == 0) {
        shown += "\\0";
    } else if (c < 0x20 || c == 0x7F) {
        // Any other C0 control or DEL becomes \xNN, so ESC (1Bh) is written "\x1B".
        AppendHex(shown, c);
    } else {
        shown += static_cast<char>(c);
    }
}

// Escapes text[0, count), keeping the characters `kept` names. A C1
// control in UTF-8 (C2 80 - C2 9F) is shown as its two bytes.
std::string Escape(const char* text, size_t count, const char* kept) {
    std::string shown;
    shown.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // The second byte masked with E0h equal to 80h means 80h-9Fh, so C2 85 becomes "\xC2\x85"
        // while C2 A0 stays as it is.
        bool c1 = c == 0xC2 && i + 1 < count && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (c1) {
            AppendHex(shown, c);
            AppendHex(shown, static_cast<unsigned char>(text[++i]));
        } else if (c != 0 && kept != nullptr && std::strchr(kept, c) != nullptr) {
            shown += static_cast<char>(c);
        } else {
            AppendEscaped(shown, c);
        }
    }
    return shown;
}

} // namespace

std::string EscapedText(const std::string& text) { return Escape(text.data(), text.size(), nullptr); }

std::string ShownText(const std::string& text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        // Continuation bytes start no character; when the 61st character starts, the text before
        // it is escaped and "..." added, so exactly 60 characters pass whole.
        if (!continuation && characters++ == ShownCharacters) return EscapedText(text.substr(0, i)) + "...";
    }
    return EscapedText(text);
}

std::string MessageLine(const std::string& program, const std::string& text) {
    return program + ": " + EscapedText(text) + "\n";
}

std::string TerminalText(const char* text, size_t count) { return Escape(text, count, "\r\n\t\b"); }

} // namespace host
