/*
 * Holds the arguments in fixed String slots and answers every lookup through one linear search,
 * FindFirst, which each query parameterises with a C-string test on upper-cased texts.
 */
#include "app/ArgList.h"

#include <cstring>

namespace {

String Scratch() { return String(String::kScratch); }

// The tests take the upper-cased texts of an argument and of the text.
bool IsEqual(const char* arg, const char* text) { return std::strcmp(arg, text) == 0; }

// Compares strlen(text) characters, so an empty text matches every argument and FindPrefix then
// returns 0 whenever Count > 0.
bool BeginsWith(const char* arg, const char* text) { return std::strncmp(arg, text, std::strlen(text)) == 0; }

bool Contains(const char* arg, const char* text) { return std::strstr(arg, text) != nullptr; }

// With an empty text strstr always finds a match, so FindNotContaining then returns -1.
bool LacksText(const char* arg, const char* text) { return std::strstr(arg, text) == nullptr; }

} // namespace

ArgList::ArgList(int argc, const char* const* argv) {
    // Every slot, used or not, starts as a scratch String, so slots past Count hold a known value.
    for (String& slot : Args) slot = Scratch();
    // argc 0 or 1 keeps none; argc 20 would give 19, cut to 16.
    int kept = argc > 1 ? argc - 1 : 0;
    if (kept > Capacity) kept = Capacity;
    Count = static_cast<int16_t>(kept);
    for (int16_t i = 0; i < Count; ++i) Args[i].Assign(String(argv[i + 1]));
}

int16_t ArgList::FindFirst(const String& text, bool (*test)(const char*, const char*)) const {
    // The pattern is upper-cased once and each argument once per test, while Args keeps the typed
    // case.
    String pattern = text.ToUpper();
    for (int16_t i = 0; i < Count; ++i) {
        if (test(Args[i].ToUpper().Text(), pattern.Text())) return i;
    }
    return -1;
}

int16_t ArgList::FindSwitch(const String& text) const { return FindFirst(text, IsEqual); }

bool ArgList::HasSwitch(const String& text) const { return FindSwitch(text) != -1; }

int16_t ArgList::FindPrefix(const String& text) const { return FindFirst(text, BeginsWith); }

String ArgList::ValueAfterPrefix(const String& prefix) {
    int16_t i = FindPrefix(prefix);
    if (i == -1) return String();
    return Args[i].After(prefix);
}

String ArgList::ArgWithPrefix(const String& prefix) const {
    int16_t i = FindPrefix(prefix);
    if (i == -1) return String();
    // Copied from the stored slot, so the argument keeps the case it was typed in.
    return String(Args[i].Text());
}

int16_t ArgList::FindContaining(const String& text) const { return FindFirst(text, Contains); }

int16_t ArgList::FindNotContaining(const String& text) const { return FindFirst(text, LacksText); }

ArgList* TheArgList = nullptr;
