/*
 * Reads physical memory from /proc/kcore, an ELF core image. The constructor checks the 64-bit ELF
 * header and keeps each loadable program header that has a physical address and file bytes as a
 * segment. Read then finds a segment holding the whole range and reads it at the matching file
 * offset. If the program headers cannot be read, no segments are kept, so every Read fails.
 */
#include "linux/Kcore.h"

#include <cerrno>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

namespace linuxpc {

namespace {
// More program headers than a kernel writes means the file is not one.
constexpr uint16_t kMaxHeaders = 4096;

// pread may return fewer bytes than asked, so the loop continues; end of file is reported as EIO
// so the caller's strerror message has meaning.
bool ReadAt(int fd, void* out, size_t count, uint64_t offset) {
    auto* bytes = static_cast<uint8_t*>(out);
    while (count > 0) {
        ssize_t got = pread(fd, bytes, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) errno = EIO; // the file ends inside the segment
        if (got <= 0) return false;
        bytes += got;
        count -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}
} // namespace

Kcore::Kcore(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    Elf64_Ehdr header;
    if (!ReadAt(fd_, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_phentsize != sizeof(Elf64_Phdr) ||
        header.e_phnum > kMaxHeaders) {
        error_ = path + " is not a 64-bit ELF memory image";
        return;
    }
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr program;
        if (!ReadAt(fd_, &program, sizeof program, header.e_phoff + uint64_t{i} * sizeof program)) {
            error_ = "cannot read the program headers of " + path;
            segments_.clear();
            return;
        }
        // A physical address of all ones marks a header with no physical address; headers with no
        // file bytes have nothing to read.
        if (program.p_type != PT_LOAD || program.p_paddr == ~uint64_t{0} || program.p_filesz == 0) continue;
        segments_.push_back(Segment{program.p_paddr, program.p_filesz, program.p_offset});
    }
}

Kcore::~Kcore() {
    if (fd_ >= 0) close(fd_);
}

bool Kcore::Read(uint64_t physical, void* out, size_t count) {
    if (fd_ < 0) return false;
    for (const Segment& segment : segments_) {
        // The subtraction form avoids overflowing physical plus size.
        if (physical < segment.physical || physical - segment.physical >= segment.size) continue;
        // The range must fit in one segment: with a segment at 0x100000 of 0x1000 bytes, a read of
        // 0x900 bytes at 0x100800 has only 0x800 left, so the next segment is tried.
        if (count > segment.size - (physical - segment.physical)) continue;
        if (ReadAt(fd_, out, count, segment.fileOffset + (physical - segment.physical))) return true;
        error_ = std::string("reading /proc/kcore: ") + std::strerror(errno);
        return false;
    }
    error_ = "no /proc/kcore segment holds it";
    return false;
}

} // namespace linuxpc
