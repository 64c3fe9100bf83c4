#pragma once
// A DOS buffered file stream over a host file. Binary mode passes bytes
// unchanged; text mode, as the DOS C library does, drops a carriage return
// before a line feed on reading and writes a line feed as carriage return
// and line feed. One position serves reading and writing.
#include <cstdio>
#include <functional>
#include <string>

#include "platform/Dos.h"

namespace host {

struct OpenMode {
    char kind = 'r';      // 'r', 'w' or 'a'
    bool update = false;  // '+'
    bool text = true;     // no 'b'
    // Parses a C library mode ("rb", "w+", "r+b", "at", ...); false when invalid.
    bool Parse(const char* mode);
};

class HostFile : public platform::File {
public:
    // `closed` runs when the file is deleted (the DOS layer's bookkeeping).
    HostFile(std::FILE* file, bool text, std::function<void(HostFile*)> closed);
    ~HostFile() override;

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    bool Seek(int32_t offset, platform::SeekFrom from) override;
    int32_t Tell() override;
    int GetByte() override;
    bool ReadLine(char* buffer, int size) override;
    bool Flush() override;

private:
    enum class Last { None, Read, Write };
    void Switch(Last next);  // the C library needs a seek between reading and writing
    int RawGet();

    std::FILE* file_;
    bool text_;
    Last last_ = Last::None;
    std::function<void(HostFile*)> closed_;
};

} // namespace host
