#pragma once
// What DOS gives the program: argument 0, buffered files by DOS path,
// standard output, the device information of handle 1, the command
// interpreter and process exit.
#include <cstddef>
#include <cstdint>

namespace platform {

enum class SeekFrom { Start, Current, End };

// A buffered file stream with one position shared by reading and writing.
// In text mode a carriage return before a line feed is dropped on reading
// and a line feed is written as carriage return and line feed.
class File {
public:
    virtual ~File() = default;
    virtual size_t Read(void* buffer, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t count) = 0;
    virtual bool Seek(int32_t offset, SeekFrom from) = 0;
    virtual int32_t Tell() = 0;
    // The next byte, or -1 at the end of the file.
    virtual int GetByte() = 0;
    // Reads at most size - 1 bytes up to and including a line feed and
    // terminates them; false when nothing was read (end of file).
    virtual bool ReadLine(char* buffer, int size) = 0;
    virtual bool Flush() = 0;
};

class Dos {
public:
    virtual ~Dos() = default;
    // Argument 0: the full DOS path of the program file (C:\TOOLS\T.EXE).
    virtual const char* ProgramPath() = 0;
    // Modes as the C library takes them: "rb", "wb", "r+", "r+b", "a", ...
    // Null when the file cannot be opened. The caller deletes the File,
    // which closes it.
    virtual File* Open(const char* path, const char* mode) = 0;
    // INT 21h function 56h, except that an existing file named `to` is
    // replaced in one step (a reader sees the old file or the new one,
    // never a mix); false when it cannot be done.
    virtual bool Rename(const char* from, const char* to) = 0;
    // INT 21h function 41h: deletes a file; false when it cannot.
    virtual bool Remove(const char* path) = 0;
    // Bytes to standard output (handle 1).
    virtual void WriteStdout(const char* text, size_t count) = 0;
    // INT 21h AX=4400h on handle 1: the device information word
    // (bit 7 set for a character device, clear for a file).
    virtual uint16_t StdoutDeviceInfo() = 0;
    // Runs a command through the command interpreter; its exit status.
    virtual int RunCommand(const char* command) = 0;
    [[noreturn]] virtual void Exit(int status) = 0;
};

} // namespace platform
