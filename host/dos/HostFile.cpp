#include "host/dos/HostFile.h"

#include <cstring>

#include "host/Interrupts.h"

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
    if (closed_) closed_(this);
}

void HostFile::Switch(Last next) {
    if (last_ != Last::None && last_ != next) std::fseek(file_, 0, SEEK_CUR);
    last_ = next;
}

int HostFile::RawGet() {
    int c = std::getc(file_);
    if (c == '\r' && text_) {
        int next = std::getc(file_);
        if (next == '\n') return '\n';
        if (next != EOF) std::ungetc(next, file_);
    }
    return c;
}

size_t HostFile::RawRead(void* buffer, size_t count) {
    StopIfInterrupted();
    Switch(Last::Read);
    if (!text_) return std::fread(buffer, 1, count, file_);
    auto* out = static_cast<unsigned char*>(buffer);
    size_t n = 0;
    for (; n < count; ++n) {
        int c = RawGet();
        if (c == EOF) break;
        out[n] = static_cast<unsigned char>(c);
    }
    return n;
}

size_t HostFile::RawWrite(const void* buffer, size_t count) {
    StopIfInterrupted();
    Switch(Last::Write);
    if (!text_) {
        size_t n = std::fwrite(buffer, 1, count, file_);
        if (written_) written_(n);
        return n;
    }
    const auto* in = static_cast<const unsigned char*>(buffer);
    size_t n = 0;
    for (; n < count; ++n) {
        if (in[n] == '\n' && std::putc('\r', file_) == EOF) break;
        if (std::putc(in[n], file_) == EOF) break;
    }
    if (written_) written_(n);
    return n;
}

bool HostFile::RawSeek(int32_t offset, platform::SeekFrom from) {
    int whence = from == platform::SeekFrom::Start ? SEEK_SET : from == platform::SeekFrom::Current ? SEEK_CUR : SEEK_END;
    last_ = Last::None;
    return std::fseek(file_, offset, whence) == 0;
}

int32_t HostFile::RawTell() {
    long position = std::ftell(file_);
    return position < 0 || position > 0x7FFFFFFFL ? -1 : static_cast<int32_t>(position);
}

bool HostFile::RawFlush() { return std::fflush(file_) == 0; }

} // namespace host
