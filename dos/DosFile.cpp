#include "dos/DosFile.h"

#include "dos/Interrupts.h"
#include "platform/TextMode.h"

namespace dos {

namespace {

// The most bytes one INT 21h read or write moves: a block that starts at an
// offset below 16 stays in its segment.
constexpr uint32_t kLargestTransfer = 0xFE00;

bool SeekHandle(uint16_t handle, int32_t offset, uint8_t method, uint32_t& position) {
    InterruptRegisters r;
    r.eax = 0x4200u | method;
    r.ebx = handle;
    r.ecx = static_cast<uint32_t>(offset) >> 16;
    r.edx = static_cast<uint32_t>(offset) & 0xFFFF;
    r = Interrupt(0x21, r);
    if ((r.flags & CarryFlag) != 0) return false;
    position = ((r.edx & 0xFFFF) << 16) | (r.eax & 0xFFFF);
    return true;
}

} // namespace

DosFile::~DosFile() {
    InterruptRegisters r;
    r.eax = 0x3E00;
    r.ebx = handle_;
    Interrupt(0x21, r);
}

// INT 21h function 3Fh (read) or 40h (write) in pieces that each stay in
// one segment; stops at the first short piece (end of file, full disk).
size_t DosFile::Transfer(uint8_t function, const void* buffer, size_t count) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    // A write of no bytes would cut the file at the position: never made.
    while (done < count) {
        const uint32_t piece = count - done < kLargestTransfer ? static_cast<uint32_t>(count - done) : kLargestTransfer;
        const FarAddress at = Far(bytes + done);
        InterruptRegisters r;
        r.eax = static_cast<uint32_t>(function) << 8;
        r.ebx = handle_;
        r.ecx = piece;
        r.ds = at.segment;
        r.edx = at.offset;
        r = Interrupt(0x21, r);
        if ((r.flags & CarryFlag) != 0) break;
        const uint32_t moved = r.eax & 0xFFFF;
        done += moved;
        if (moved < piece) break;
    }
    return done;
}

size_t DosFile::ReadBytes(void* buffer, size_t count) { return Transfer(0x3F, buffer, count); }

size_t DosFile::WriteBytes(const void* buffer, size_t count) { return Transfer(0x40, buffer, count); }

size_t DosFile::RawRead(void* buffer, size_t count) {
    if (!text_) return ReadBytes(buffer, count);
    return platform::ReadText(
        static_cast<uint8_t*>(buffer), count,
        [this] {
            uint8_t c;
            return ReadBytes(&c, 1) == 1 ? int{c} : -1;
        },
        [this](int) {
            uint32_t position;
            return SeekHandle(handle_, -1, 1, position);
        });
}

size_t DosFile::RawWrite(const void* buffer, size_t count) {
    uint32_t position;
    if (append_ && !SeekHandle(handle_, 0, 2, position)) return 0;
    if (!text_) return WriteBytes(buffer, count);
    return platform::WriteText(static_cast<const uint8_t*>(buffer), count,
                               [this](const uint8_t* bytes, size_t k) { return WriteBytes(bytes, k) == k; });
}

bool DosFile::RawSeek(int32_t offset, platform::SeekFrom from) {
    const uint8_t method = from == platform::SeekFrom::Start ? 0 : from == platform::SeekFrom::Current ? 1 : 2;
    uint32_t position;
    return SeekHandle(handle_, offset, method, position);
}

int32_t DosFile::RawTell() {
    uint32_t position;
    if (!SeekHandle(handle_, 0, 1, position) || position > 0x7FFFFFFFu) return -1;
    return static_cast<int32_t>(position);
}

// INT 21h function 68h: DOS writes its buffers for the handle to the disk.
bool DosFile::RawFlush() {
    InterruptRegisters r;
    r.eax = 0x6800;
    r.ebx = handle_;
    r = Interrupt(0x21, r);
    return (r.flags & CarryFlag) == 0;
}

} // namespace dos
