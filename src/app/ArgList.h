#pragma once
// The command-line arguments after argument 0, kept as typed in 16 String
// slots. Every lookup upper-cases both sides first, so matching ignores case.
#include <cstdint>

#include "text/String.h"

class ArgList {
public:
    static constexpr int16_t Capacity = 16;

    // Keeps arguments 1 .. argc - 1; beyond Capacity of them only the first
    // Capacity are kept and the rest are ignored.
    ArgList(int argc, const char* const* argv);

    // Index of the first argument equal to the text; -1 if none.
    int16_t FindSwitch(const String& text) const;
    bool HasSwitch(const String& text) const;
    // Index of the first argument that begins with the text; -1 if none.
    int16_t FindPrefix(const String& text) const;
    // What follows the prefix in the argument FindPrefix finds, case kept;
    // the empty text when none. The prefix is cut from the argument itself,
    // so a second lookup of the same prefix no longer finds it.
    String ValueAfterPrefix(const String& prefix);
    // The whole argument FindPrefix finds; the empty text when none.
    String ArgWithPrefix(const String& prefix) const;
    // Index of the first argument that contains / does not contain the
    // text anywhere; -1 if none.
    int16_t FindContaining(const String& text) const;
    int16_t FindNotContaining(const String& text) const;

    int16_t Count = 0;
    String Args[Capacity];

private:
    int16_t FindFirst(const String& text, bool (*test)(const char* arg, const char* text)) const;
};

// The program's arguments; created by the main flow, released by its cleanup.
extern ArgList* TheArgList;
