#pragma once
// The stream under a DOS file, over a host file (platform::File keeps the
// read buffer on top of it; binary mode has no C library buffer under
// it). Binary mode passes bytes unchanged; text mode,
// as the DOS C library does, drops a carriage return before a line feed on
// reading and writes a line feed as carriage return and line feed. One
// position serves reading and writing.
#include <cstdio>
#include <functional>
#include <string>

#include "platform/Dos.h"
#include "platform/OpenMode.h"

namespace host {

using platform::OpenMode;

class HostFile : public platform::File {
public:
    // `closed` runs when the file is deleted (the DOS layer's bookkeeping);
    // `written`, when given, is told the bytes of every write.
    HostFile(std::FILE* file, bool text, std::function<void(HostFile*)> closed,
             std::function<void(size_t)> written = nullptr);
    ~HostFile() override;

protected:
    size_t RawRead(void* buffer, size_t count) override;
    size_t RawWrite(const void* buffer, size_t count) override;
    bool RawSeek(int32_t offset, platform::SeekFrom from) override;
    int32_t RawTell() override;
    bool RawFlush() override;
    bool PositionsCountBytes() const override { return !text_; }

private:
    enum class Last { None, Read, Write };
    void Switch(Last next); // the C library needs a seek between reading and writing

    std::FILE* file_;
    bool text_;
    Last last_ = Last::None;
    std::function<void(HostFile*)> closed_;
    std::function<void(size_t)> written_;
};

} // namespace host
