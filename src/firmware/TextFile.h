#pragma once
// Line- and byte-oriented access to one file opened for reading and
// writing: the n-th line, the line that contains or starts with a text, the
// last non-blank line, appending a line, and searches over the raw bytes
// for a pattern, a run of four hexadecimal digits and a run of printable
// characters. Lines are numbered from 1 and read in pieces of at most 499
// characters; the byte searches read the file in 500-byte windows.
//
// When no file could be opened every operation gives its not-found result
// (an empty text, -1 or false) at once.
#include <cstdint>

#include "text/String.h"

namespace platform {
class File;
}

class TextFile {
public:
    static constexpr int kLineBuffer = 500;
    static constexpr int kWindow = 500;

    TextFile();
    // Opens the file as Open does.
    explicit TextFile(const char* name, const char* flags = "");
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    // Closes any open file, then opens the named one for reading and writing
    // in text mode, flags appended to the mode (for example "b"); a missing
    // file is created empty. False when it cannot be opened.
    bool Open(const char* name, const char* flags = "");

    // Line n (from 1); empty past the end of the file or for n below 1.
    String LineAt(int16_t n);
    String NextLine();
    // The number of the line that starts with (mode 0) or contains (mode 1)
    // the text, skipping skip such lines first; -1 when none.
    int16_t FindLine(const String& text, uint16_t skip, uint8_t mode);
    int16_t FindLineContaining(const String& text);
    String GetMatchingLine(const String& text, uint16_t skip, uint8_t mode);
    String LineContaining(const String& text, uint16_t skip = 0);
    String LineStartingWith(const String& text, uint16_t skip = 0);
    // Writes the text and a line end at the current position.
    void WriteLine(const String& text);
    // Writes the text and a line end at the end of the file.
    void AppendLine(const String& text);
    // The last line that is not blank, blanks and tabs removed at both ends.
    String LastLine();

    // The skip-th occurrence (0 = first) of the pattern at or after
    // *position (0 when position is null); its offset goes to *position.
    // Patterns of kWindow bytes or more are never found.
    bool FindBytes(const void* pattern, uint16_t length, uint16_t skip, int32_t* position);
    bool FindBytes(const void* pattern, uint16_t length, uint16_t skip);
    bool FindBytes(const void* pattern, uint16_t length, int32_t* position);
    bool FindBytes(const void* pattern, uint16_t length);
    bool FindBytes(const char* text, int32_t* position);
    bool FindBytes(const char* text);
    // The first run of four hexadecimal digits at or after *position: its
    // value, and the offset of its first digit in *position.
    bool FindHexWord(uint16_t& value, int32_t* position = nullptr);
    static bool IsHexDigit(uint8_t c);
    // The first run of printable bytes (20h-7Eh) at or after *position,
    // copied to out (at least kWindow bytes) with a terminating zero;
    // *position becomes the offset just after it.
    bool FindText(char* out, int32_t* position = nullptr);

    // 1 while a file is open.
    uint8_t IsOpen = 0;

private:
    void Close();
    // Clears the end-of-file state and moves to offset from the start.
    void Rewind(int32_t offset = 0);
    // The next line (without its line feed) into line; sets atEnd_ when the
    // end of the file was met.
    void ReadLine(char line[kLineBuffer]);
    // A zero-filled window of kWindow bytes read at offset.
    void ReadWindow(int32_t offset, uint8_t window[kWindow]);
    void Write(const String& text);

    platform::File* file_ = nullptr;
    bool atEnd_ = false;
};
