/*
 * Serves a DOS file from a host C library stream. It tracks whether the last operation was a read
 * or a write so it can put the required seek between them. Text mode goes through
 * platform::ReadText and WriteText. Each write's byte count goes to the written callback, and the
 * closed callback runs on destruction.
 */
#include "host/dos/HostFile.h"

#include <cstring>

#include "host/Interrupts.h"
#include "platform/TextMode.h"

namespace host {

HostFile::HostFile(std::FILE* file, bool text, std::function<void(HostFile*)> closed,
                   std::function<void(size_t)> written)
    : file_(file), text_(text), closed_(std::move(closed)), written_(std::move(written)) {
    // Binary bytes pass straight between the kernel and the read span above
    // (or the caller's piece): one buffer, and a copy's piece is one write.
    if (!text_) std::setvbuf(file_, nullptr, _IONBF, 0);
}

HostFile::~HostFile() {
    std::fclose(file_);
    // The stream is closed before the callback runs, so the callback may delete the host file.
    if (closed_) closed_(this);
}

void HostFile::Switch(Last next) {
    // A seek of zero from the current position satisfies the C library's rule between a read and a
    // write without moving.
    if (last_ != Last::None && last_ != next) std::fseek(file_, 0, SEEK_CUR);
    last_ = next;
}

size_t HostFile::RawRead(void* buffer, size_t count) {
    StopIfInterrupted();
    Switch(Last::Read);
    if (!text_) return std::fread(buffer, 1, count, file_);
    // Text reads pull one byte at a time and may push one back, letting ReadText look ahead past a
    // carriage return.
    return platform::ReadText(
        static_cast<uint8_t*>(buffer), count, [this] { return std::getc(file_); },
        [this](int byte) { return std::ungetc(byte, file_) != EOF; });
}

size_t HostFile::RawWrite(const void* buffer, size_t count) {
    StopIfInterrupted();
    Switch(Last::Write);
    const size_t n = text_ ? platform::WriteText(static_cast<const uint8_t*>(buffer), count,
                                                 [this](const uint8_t* bytes, size_t k) {
                                                     return std::fwrite(bytes, 1, k, file_) == k;
                                                 })
                           : std::fwrite(buffer, 1, count, file_);
    // The count reported is what was actually written, which may be short.
    if (written_) written_(n);
    return n;
}

bool HostFile::RawSeek(int32_t offset, platform::SeekFrom from) {
    int whence = from == platform::SeekFrom::Start     ? SEEK_SET
                 : from == platform::SeekFrom::Current ? SEEK_CUR
                                                       : SEEK_END;
    // After any seek the next read or write needs no extra seek.
    last_ = Last::None;
    return std::fseek(file_, offset, whence) == 0;
}

int32_t HostFile::RawTell() {
    long position = std::ftell(file_);
    // ftell errors and positions past the 32-bit signed range both give -1; a 3 GiB position, for
    // example, returns -1.
    return position < 0 || position > 0x7FFFFFFFL ? -1 : static_cast<int32_t>(position);
}

bool HostFile::RawFlush() { return std::fflush(file_) == 0; }

} // namespace host
