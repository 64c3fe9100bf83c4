/*
 * Opens the pagemap for each lookup and reads the 8-byte entry at index address / 4096. It keeps
 * the frame only when the present bit is set and the frame is non-zero.
 */
#include "linux/PageFrames.h"

#include <fcntl.h>
#include <unistd.h>

namespace linuxpc {

namespace {
constexpr uint64_t kPresent = uint64_t{1} << 63;
constexpr uint64_t kFrameMask = (uint64_t{1} << 55) - 1;
constexpr uintptr_t kPage = 4096;
} // namespace

std::optional<uint64_t> ReadPageFrame(const std::string& pagemapPath, uintptr_t virtualAddress) {
    int fd = open(pagemapPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    uint64_t entry = 0;
    // E.g. address 0x3000 is page 3, read at byte offset 24.
    ssize_t got = pread(fd, &entry, sizeof entry, static_cast<off_t>((virtualAddress / kPage) * sizeof entry));
    close(fd);
    if (got != static_cast<ssize_t>(sizeof entry) || (entry & kPresent) == 0) return std::nullopt;
    uint64_t frame = entry & kFrameMask;
    // A hidden frame reads as 0, which is indistinguishable from no frame.
    if (frame == 0) return std::nullopt;
    return frame;
}

} // namespace linuxpc
