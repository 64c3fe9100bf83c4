/*
 * Scans the raw text once before any TOML parsing and counts three things: dotted key parts on
 * each stretch between separators, the combined depth of brackets and braces, and '=' signs across
 * the whole text. Quoted strings and comments are skipped, so the characters inside them are never
 * counted. The scan stops at the first limit passed and reports the line it was on.
 */
#include "sim/board/TomlLimits.h"

namespace sim {

namespace {

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // The first limit passed: its text, and the line it is on.
    std::optional<std::string> Run() {
        // A quote is handled before the position moves past it, because SkipString expects to
        // start on the opening quote.
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '"' || c == '\'') {
                SkipString(c);
                continue;
            }
            ++at_;
            switch (c) {
            case '#': SkipComment(); break;
            // A new line also starts a new key, so the part count goes back to one.
            case '\n':
                ++line_;
                parts_ = 1;
                break;
            case '.':
                // parts_ starts at 1, so a key of 32 parts (31 dots) passes, and the 32nd dot,
                // which begins a 33rd part, refuses it.
                if (++parts_ > kMaxKeyParts)
                    return Passed("a dotted key or table header of more than", kMaxKeyParts, "parts");
                break;
            // Brackets and braces share one depth, so a "[[pci.function]]" header reaches a depth
            // of 2. Opening a bracket or brace also resets the part count.
            case '[':
            case '{':
                parts_ = 1;
                if (++depth_ > kMaxNesting)
                    return Passed("arrays, inline tables or brackets nested more than", kMaxNesting, "deep");
                break;
            case ']':
            case '}':
                parts_ = 1;
                // A stray closing bracket or brace cannot push the depth below zero.
                if (depth_ > 0) --depth_;
                break;
            // Every '=' outside strings and comments counts as one key/value pair.
            case '=':
                parts_ = 1;
                if (++keys_ > kMaxKeys) return Passed("more than", kMaxKeys, "keys");
                break;
            case ',': parts_ = 1; break;
            default: break;
            }
        }
        return std::nullopt;
    }

    int Line() const { return line_; }

private:
    std::optional<std::string> Passed(const char* what, int limit, const char* unit) {
        return std::string(what) + " " + std::to_string(limit) + " " + unit;
    }

    bool At(std::string_view pattern) const { return text_.substr(at_, pattern.size()) == pattern; }

    void SkipComment() {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
    }

    // A basic ("...", """...""") or literal ('...', '''...''') string; a
    // backslash in a basic string escapes the next character.
    void SkipString(char quote) {
        // A run of three of the same quote opens a multi-line string, and the same run of three
        // closes it.
        std::string triple(3, quote);
        bool multiLine = At(triple);
        at_ += multiLine ? 3 : 1;
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '\n') {
                // The newline is not consumed here, so Run still sees it and counts the line.
                if (!multiLine) return; // an unterminated string: the parser says so
                ++line_;
            }
            // Only basic strings have escapes: skipping two characters keeps an escaped quote from
            // ending the string, and an escaped newline still counts as a line.
            if (c == '\\' && quote == '"') {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++line_;
                at_ += 2;
                continue;
            }
            if (multiLine ? At(triple) : c == quote) {
                at_ += multiLine ? 3 : 1;
                return;
            }
            ++at_;
        }
    }

    std::string_view text_;
    size_t at_ = 0;
    int line_ = 1;
    int parts_ = 1;
    int depth_ = 0;
    int keys_ = 0;
};

} // namespace

std::optional<std::string> CheckTomlLimits(std::string_view text, const std::string& origin) {
    Scanner scanner(text);
    std::optional<std::string> passed = scanner.Run();
    if (!passed) return std::nullopt;
    return origin + ":" + std::to_string(scanner.Line()) + ": " + *passed + " (the limit of a board file)";
}

} // namespace sim
