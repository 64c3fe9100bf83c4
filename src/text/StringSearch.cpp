// Searching and splitting operations of String.
#include <cstring>

#include "text/String.h"

namespace {

char Fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Walks every position of the declared length of the text and compares at
// most the pattern's declared length of bytes there, a pattern terminator
// ending the comparison as a match. The text's byte at its declared length
// is always zero, so a comparison never runs past its buffer.
int16_t FindAt(const char* text, int16_t length, const char* pattern, int16_t patternLength, bool fold) {
    for (int16_t i = 0; i < length; ++i) {
        bool differs = false;
        for (int16_t k = 0; k < patternLength; ++k) {
            const char a = fold ? Fold(text[i + k]) : text[i + k];
            const char b = fold ? Fold(pattern[k]) : pattern[k];
            if (a != b) {
                differs = true;
                break;
            }
            if (b == '\0') break;
        }
        if (!differs) return static_cast<int16_t>(i + 1);
    }
    return 0;
}

// The byte c inside text, or null; the terminator is not part of a text.
const char* FindByte(const char* text, char c) { return c == '\0' ? nullptr : std::strchr(text, c); }

} // namespace

int16_t String::Find(const String& pattern) const {
    return FindAt(Text(), length_, pattern.Text(), pattern.length_, false);
}

int16_t String::FindIgnoreCase(const String& pattern) const {
    return FindAt(Text(), length_, pattern.Text(), pattern.length_, true);
}

int16_t String::FindLast(const String& pattern) const {
    String rest(Text());
    int16_t total = 0;
    for (;;) {
        const int16_t p = rest.Find(pattern);
        if (p == 0) return total;
        total = static_cast<int16_t>(total + p);
        rest.Delete(1, p);
    }
}

String String::After(const String& pattern, const String& fallback) {
    const int16_t p = ToUpper().Find(pattern.ToUpper());
    if (p == 0) return fallback;
    const long cut = static_cast<long>(p) + pattern.length_ - 1;
    Delete(1, cut > kMaxLength ? kMaxLength : static_cast<int16_t>(cut));
    return *this;
}

String String::Before(const String& pattern, const String& fallback) const {
    const int16_t p = FindIgnoreCase(pattern);
    if (p == 0) return fallback;
    return SubString(1, static_cast<int16_t>(p - 1));
}

String String::BeforeLast(const String& pattern, const String& fallback) const {
    const int16_t p = FindLast(pattern);
    if (p == 0) return fallback;
    return String(Text(), static_cast<int16_t>(p - 1));
}

String String::AfterChar(char c, const String& fallback) const {
    const char* hit = FindByte(Text(), c);
    if (hit == nullptr) return fallback;
    return String(hit + 1);
}

String String::AfterLastChar(char c, const String& fallback) const {
    String r = AfterChar(c);
    if (r.IsEmpty()) return fallback;
    for (;;) {
        String s = r.AfterChar(c);
        if (s.IsEmpty()) return r;
        r = s;
    }
}

String String::FirstToken(char c, const String& fallback) const {
    const char* start = Text();
    if (c != '\0') {
        while (*start == c) ++start;
    }
    if (*start == '\0') return fallback;
    const char* end = FindByte(start, c);
    if (end == nullptr) return String(start);
    return String(start, static_cast<int16_t>(end - start));
}

String String::Between(char open, char close) const {
    const char* hit = FindByte(Text(), open);
    if (hit == nullptr) return String();
    const char* start = hit + 1;
    if (close != '\0') {
        while (*start == close) ++start;
    }
    if (*start == '\0') return String();
    const char* end = FindByte(start, close);
    if (end == nullptr) return String(start);
    return String(start, static_cast<int16_t>(end - start));
}

String String::Quoted() const { return Between('"', '"'); }

String String::Bracketed() const { return Between('<', '>'); }
