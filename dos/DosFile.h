#pragma once
// A DOS file handle under the program's file stream. Binary mode passes
// bytes unchanged; text mode drops a carriage return before a line feed on
// reading and writes a line feed as carriage return and line feed, as the
// DOS C library does. Append mode writes at the end of the file.
#include "platform/Dos.h"

namespace dos {

class DosFile : public platform::File {
public:
    DosFile(uint16_t handle, bool text, bool append) : handle_(handle), text_(text), append_(append) {}
    ~DosFile() override;

protected:
    size_t RawRead(void* buffer, size_t count) override;
    size_t RawWrite(const void* buffer, size_t count) override;
    bool RawSeek(int32_t offset, platform::SeekFrom from) override;
    int32_t RawTell() override;
    bool RawFlush() override;
    bool PositionsCountBytes() const override { return !text_; }

private:
    size_t Transfer(uint8_t function, const void* buffer, size_t count);
    size_t ReadBytes(void* buffer, size_t count);
    size_t WriteBytes(const void* buffer, size_t count);

    uint16_t handle_;
    bool text_;
    bool append_;
};

} // namespace dos
