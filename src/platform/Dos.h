#pragma once
// What DOS gives the program: argument 0, buffered files by DOS path,
// standard output, the device information of handle 1, the command
// interpreter and process exit.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace platform {

enum class SeekFrom { Start, Current, End };

// A buffered file stream with one position shared by reading and writing.
// In text mode a carriage return before a line feed is dropped on reading
// and a line feed is written as carriage return and line feed.
//
// Reading is buffered here: GetByte takes the next byte from a read buffer
// of up to 64 KiB, refilled with one RawRead; SkipTo searches it for a
// byte. Seek, Tell, Read, Write and Flush see the position of the bytes
// handed out, not of the buffer's end.
// A stream whose positions are not byte counts of what is read (text mode)
// reads unbuffered, one RawRead per GetByte.
class File {
public:
    static constexpr size_t kReadBuffer = 0x10000;

    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    virtual ~File() = default;

    // The next byte, or -1 at the end of the file.
    int GetByte() { return next_ < end_ ? *next_++ : Refill(); }
    // Reads up to and including the next `byte` and gives it, or -1 at the
    // end of the file: what GetByte called until it gives that byte or -1
    // gives, with the same refills, but each buffered span searched at once.
    int SkipTo(uint8_t byte) {
        for (;;) {
            if (next_ < end_) {
                // A run of that byte is taken without a call.
                if (*next_ == byte) return *next_++;
                const void* found = std::memchr(next_, byte, static_cast<size_t>(end_ - next_));
                if (found != nullptr) {
                    next_ = static_cast<const uint8_t*>(found) + 1;
                    return byte;
                }
                next_ = end_;
            }
            int c = Refill();
            if (c < 0 || c == byte) return c;
        }
    }
    // Steps back over the byte the last GetByte gave, so that it is read
    // again; only right after a GetByte that gave a byte.
    void UngetByte() {
        if (end_ != nullptr && next_ > buffer_.get()) {
            --next_;
        } else {
            Seek(-1, SeekFrom::Current);
        }
    }
    size_t Read(void* buffer, size_t count);
    size_t Write(const void* buffer, size_t count);
    bool Seek(int32_t offset, SeekFrom from);
    int32_t Tell();
    // Reads at most size - 1 bytes up to and including a line feed and
    // terminates them; false when nothing was read (end of file).
    bool ReadLine(char* buffer, int size);
    bool Flush();

protected:
    // The stream itself, unbuffered, at its own position.
    virtual size_t RawRead(void* buffer, size_t count) = 0;
    virtual size_t RawWrite(const void* buffer, size_t count) = 0;
    virtual bool RawSeek(int32_t offset, SeekFrom from) = 0;
    virtual int32_t RawTell() = 0;
    virtual bool RawFlush() = 0;
    // True when a position is the count of bytes read before it (binary
    // mode); only then are reads buffered.
    virtual bool PositionsCountBytes() const { return true; }

private:
    int Refill();
    // Puts the stream's own position where the reader is and forgets the
    // buffered bytes; false when that seek fails.
    bool Unbuffer();
    int64_t Position() const { return spanStart_ + (next_ - buffer_.get()); }

    // The buffered span: buffer_[0, end_ - buffer_) holds the bytes from
    // file offset spanStart_ on; next_ is the reader's place in it. While a
    // span is held (end_ not null) the stream's own position is its end.
    std::unique_ptr<uint8_t[]> buffer_;
    const uint8_t* next_ = nullptr;
    const uint8_t* end_ = nullptr;
    int64_t spanStart_ = 0;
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
    // INT 21h function 5Ah: creates a new file, opened "wb", under a name
    // that no file in the folder has and no other program is given.
    // `path` holds the folder's DOS path ending in a backslash, in a buffer
    // of `size` bytes; the new file's name is appended to it. Null when no
    // file can be created there.
    virtual File* CreateUnique(char* path, size_t size) = 0;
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
