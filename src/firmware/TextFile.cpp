/*
 * Carries out the line and byte searches over a platform::File taken from the current platform's
 * Dos service. Line operations read through ReadLine, which sets atEnd_ on reaching the end of the
 * file. The byte searches clear atEnd_ and read overlapping windows through ReadWindow, which sets
 * atEnd_ on a short read. Most operations seek before they read, so a call should not rely on the
 * position left by another. NextLine is the exception: it continues from wherever the last read
 * stopped.
 */
#include "firmware/TextFile.h"

#include <cstring>
#include <string>

#include "platform/Platform.h"

namespace {

bool IsPrintable(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

} // namespace

TextFile::TextFile() = default;

TextFile::TextFile(const char* name, const char* flags) { Open(name, flags); }

TextFile::~TextFile() { Close(); }

void TextFile::Close() {
    delete file_;
    file_ = nullptr;
    IsOpen = 0;
}

bool TextFile::Open(const char* name, const char* flags) {
    Close();
    platform::Dos* dos = platform::Current().dos;
    if (dos == nullptr || name == nullptr) return false;
    std::string extra = flags != nullptr ? flags : "";
    // "r+" comes first so that an existing file keeps its contents.
    file_ = dos->Open(name, ("r+" + extra).c_str());
    if (file_ == nullptr) {
        // Only a file that does not exist is created; one that exists but
        // cannot be written stays closed rather than being replaced.
        platform::File* existing = dos->Open(name, "rb");
        if (existing != nullptr) {
            delete existing;
            return false;
        }
        file_ = dos->Open(name, ("w+" + extra).c_str());
        if (file_ == nullptr) return false;
    }
    atEnd_ = false;
    IsOpen = 1;
    return true;
}

void TextFile::Rewind(int32_t offset) {
    atEnd_ = false;
    file_->Seek(offset, platform::SeekFrom::Start);
}

void TextFile::ReadLine(char line[kLineBuffer]) {
    int count = 0;
    // Stopping one short of the buffer leaves room for the terminator. A longer line comes back in
    // 499-character pieces, and the callers count each piece as a line.
    while (count < kLineBuffer - 1) {
        int c = file_->GetByte();
        // A last line with no line feed is still returned; callers see atEnd_ only after it.
        if (c < 0) {
            atEnd_ = true;
            break;
        }
        if (c == '\n') break;
        line[count++] = static_cast<char>(c);
    }
    line[count] = '\0';
}

void TextFile::ReadWindow(int32_t offset, uint8_t window[kWindow]) {
    std::memset(window, 0, kWindow);
    file_->Seek(offset, platform::SeekFrom::Start);
    // A short read marks the end, but the caller still searches the bytes that were read and the
    // zero fill after them.
    if (file_->Read(window, kWindow) < static_cast<size_t>(kWindow)) atEnd_ = true;
}

void TextFile::Write(const String& text) {
    file_->Write(text.Text(), static_cast<size_t>(text.TextLength()));
    file_->Write("\n", 1);
    file_->Flush();
}

String TextFile::LineAt(int16_t n) {
    if (file_ == nullptr || n < 1) return String();
    Rewind();
    char line[kLineBuffer];
    // Line n is returned even when it ends the file; only an end met before line n gives an empty
    // text.
    for (int16_t k = 0; k < n; ++k) {
        if (atEnd_) return String();
        ReadLine(line);
    }
    return String(line);
}

String TextFile::NextLine() {
    if (file_ == nullptr || atEnd_) return String();
    char line[kLineBuffer];
    ReadLine(line);
    return String(line);
}

int16_t TextFile::FindLine(const String& text, uint16_t skip, uint8_t mode) {
    if (file_ == nullptr) return -1;
    Rewind();
    char line[kLineBuffer];
    for (int16_t number = 1; !atEnd_; ++number) {
        ReadLine(line);
        int16_t position = String(line).Find(text);
        // Mode 0 accepts only a match at position 1, and mode 1 any position other than 0. Any
        // other mode matches nothing, and the result is -1.
        bool match = (mode == 0 && position == 1) || (mode == 1 && position != 0);
        if (match) {
            if (skip == 0) return number;
            --skip;
        }
        if (number == INT16_MAX) break; // no further line number can be given
    }
    return -1;
}

int16_t TextFile::FindLineContaining(const String& text) { return FindLine(text, 0, 1); }

String TextFile::GetMatchingLine(const String& text, uint16_t skip, uint8_t mode) {
    int16_t number = FindLine(text, skip, mode);
    if (number == -1) return String();
    // The line is found by number and then read again from the start, which takes a second pass
    // over the file.
    return LineAt(number);
}

String TextFile::LineContaining(const String& text, uint16_t skip) { return GetMatchingLine(text, skip, 1); }

String TextFile::LineStartingWith(const String& text, uint16_t skip) { return GetMatchingLine(text, skip, 0); }

void TextFile::WriteLine(const String& text) {
    if (file_ == nullptr) return;
    Write(text);
}

void TextFile::AppendLine(const String& text) {
    if (file_ == nullptr) return;
    atEnd_ = false;
    // The seek puts the text after the last byte, whatever position earlier reads left.
    file_->Seek(0, platform::SeekFrom::End);
    Write(text);
}

String TextFile::LastLine() {
    if (file_ == nullptr) return String();
    Rewind();
    String last;
    char line[kLineBuffer];
    while (!atEnd_) {
        ReadLine(line);
        // A line of only blanks and tabs trims to empty and leaves the previous candidate in
        // place.
        String trimmed = String(line).Trim();
        if (!trimmed.IsEmpty()) last = trimmed;
    }
    return last;
}

bool TextFile::FindBytes(const void* pattern, uint16_t length, uint16_t skip, int32_t* position) {
    if (file_ == nullptr || pattern == nullptr || length >= kWindow) return false;
    int32_t offset = position != nullptr ? *position : 0;
    atEnd_ = false;
    uint8_t window[kWindow];
    while (!atEnd_) {
        ReadWindow(offset, window);
        // Start positions 0 through kWindow-1-length are tested while offset advances with each
        // one. The next window therefore begins where testing stopped and overlaps the last length
        // bytes. For length 8, each window tests 492 starts, and the next window is read 492 bytes
        // further on.
        for (int i = 0; i <= kWindow - 1 - length; ++i) {
            if (std::memcmp(window + i, pattern, length) == 0) {
                if (skip == 0) {
                    // offset has moved in step with i, so it holds the match's offset in the file.
                    if (position != nullptr) *position = offset;
                    return true;
                }
                --skip;
            }
            ++offset;
        }
    }
    return false;
}

bool TextFile::FindBytes(const void* pattern, uint16_t length, uint16_t skip) {
    return FindBytes(pattern, length, skip, nullptr);
}

bool TextFile::FindBytes(const void* pattern, uint16_t length, int32_t* position) {
    return FindBytes(pattern, length, 0, position);
}

bool TextFile::FindBytes(const void* pattern, uint16_t length) { return FindBytes(pattern, length, 0, nullptr); }

bool TextFile::FindBytes(const char* text, int32_t* position) {
    if (text == nullptr) return false;
    size_t length = std::strlen(text);
    // The length is checked here because the cast to uint16_t would otherwise cut a longer text.
    if (length >= static_cast<size_t>(kWindow)) return false;
    return FindBytes(text, static_cast<uint16_t>(length), 0, position);
}

bool TextFile::FindBytes(const char* text) { return FindBytes(text, nullptr); }

bool TextFile::IsHexDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool TextFile::FindHexWord(uint16_t& value, int32_t* position) {
    if (file_ == nullptr) return false;
    constexpr int kDigits = 4;
    int32_t offset = position != nullptr ? *position : 0;
    atEnd_ = false;
    uint8_t window[kWindow];
    while (!atEnd_) {
        ReadWindow(offset, window);
        // With four digits, each window tests starts 0 through 495 and the next window is read 496
        // bytes on. A run split across two windows is therefore seen whole in the second one.
        for (int i = 0; i <= kWindow - 1 - kDigits; ++i) {
            bool run = true;
            for (int k = 0; k < kDigits; ++k) run = run && IsHexDigit(window[i + k]);
            if (run) {
                String digits(reinterpret_cast<const char*>(window + i), kDigits);
                // The digits go to ToULong behind "0x". Four digits keep the value within 16 bits.
                value = static_cast<uint16_t>(String("0x").Concat(digits).ToULong());
                if (position != nullptr) *position = offset;
                return true;
            }
            ++offset;
        }
    }
    return false;
}

bool TextFile::FindText(char* out, int32_t* position) {
    if (file_ == nullptr || out == nullptr) return false;
    int32_t offset = position != nullptr ? *position : 0;
    atEnd_ = false;
    uint8_t window[kWindow];
    while (!atEnd_) {
        ReadWindow(offset, window);
        int i = 0;
        while (i < kWindow && !IsPrintable(window[i])) {
            ++i;
            ++offset;
        }
        // Every byte of the window was unprintable, and offset has already moved past all 500 of
        // them.
        if (i == kWindow) continue;
        // A run starts at offset: read it from its first byte.
        ReadWindow(offset, window);
        int k = 0;
        while (k < kWindow && IsPrintable(window[k])) ++k;
        // Past the end of the file the zero fill ends a run, so a run that reaches the end is
        // delivered.
        if (k < kWindow) {
            std::memcpy(out, window, static_cast<size_t>(k));
            out[k] = '\0';
            if (position != nullptr) *position = offset + k;
            return true;
        }
        // A run that fills the whole window is not delivered.
        offset += kWindow + 1;
    }
    return false;
}
