/*
 * Hands out zeroed, page-rounded, locked anonymous mappings whose frames the lookup shows as
 * consecutive and below 4 GiB, and keeps them in held_ keyed by physical address. Allocate maps,
 * locks and checks each try through Usable, up to kAttempts times. Free and the destructor unmap.
 * Find turns a physical range back into a pointer into the mapping that holds it.
 */
#include "linux/LinuxLowMemory.h"

#include <cerrno>
#include <cstring>
#include <iterator>

#include <sys/mman.h>

namespace linuxpc {

namespace {
constexpr size_t kPage = 4096;
constexpr uint64_t kFourGiB = uint64_t{1} << 32;
} // namespace

LinuxLowMemory::~LinuxLowMemory() {
    for (auto& [address, block] : held_) munmap(block.data, block.length);
}

// Present, consecutive frames that end below 4 GiB.
bool LinuxLowMemory::Usable(uint8_t* data, size_t length, uint64_t& physical) {
    // The frame of the first page; each later page must be that frame plus its page index, e.g.
    // frames 0x500 and 0x501 for an 8 KiB mapping.
    std::optional<uint64_t> first;
    for (size_t offset = 0; offset < length; offset += kPage) {
        std::optional<uint64_t> frame = frames_(reinterpret_cast<uintptr_t>(data + offset));
        if (!frame) {
            error_ = "the physical address of a locked page is not readable (/proc/self/pagemap needs root)";
            return false;
        }
        if (!first) first = frame;
        if (*frame != *first + offset / kPage) {
            error_ = "no physically contiguous pages";
            return false;
        }
    }
    // Frame number to byte address; the 4 GiB check covers the whole rounded length, not only the
    // size asked for.
    physical = *first * kPage;
    if (physical + length > kFourGiB) {
        error_ = "no locked pages below 4 GiB";
        return false;
    }
    return true;
}

bool LinuxLowMemory::Allocate(uint32_t size, platform::LowBuffer& out) {
    if (size == 0 || size > kMaxBytes) {
        error_ = "a firmware buffer of " + std::to_string(size) + " bytes is not supported";
        return false;
    }
    // Rounds up to whole pages: 5000 bytes map 8192, 4096 map 4096.
    const size_t length = (size + kPage - 1) / kPage * kPage;
    std::vector<std::pair<uint8_t*, size_t>> rejected;
    bool found = false;
    for (int attempt = 0; attempt < kAttempts && !found; ++attempt) {
        void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) {
            error_ = std::string("mmap: ") + std::strerror(errno);
            break;
        }
        auto* data = static_cast<uint8_t*>(mapping);
        // Locked before the frames are read, so that the pages are resident when the lookup asks
        // for them.
        if (mlock(data, length) != 0) {
            error_ = std::string("mlock: ") + std::strerror(errno);
            munmap(data, length);
            break;
        }
        // Zeroing also touches every page of the mapping.
        std::memset(data, 0, length);
        uint64_t physical = 0;
        if (Usable(data, length, physical)) {
            held_[physical] = Block{data, length, size};
            out.data = data;
            out.address = static_cast<uint32_t>(physical);
            out.size = size;
            found = true;
        } else {
            // Kept until the search ends, so that the next mapping gets other pages.
            rejected.emplace_back(data, length);
        }
    }
    // Rejected mappings are unmapped only now, whether or not a buffer was found; the mapping that
    // was kept is not in this list.
    for (auto& [data, bytes] : rejected) munmap(data, bytes);
    return found;
}

void LinuxLowMemory::Free(const platform::LowBuffer& buffer) {
    auto found = held_.find(buffer.address);
    // An address that is not held, or a buffer whose data pointer differs from the held one, is
    // ignored.
    if (found == held_.end() || found->second.data != buffer.data) return;
    munmap(found->second.data, found->second.length);
    held_.erase(found);
}

std::vector<platform::LowBuffer> LinuxLowMemory::Buffers() const {
    std::vector<platform::LowBuffer> buffers;
    for (const auto& [address, block] : held_)
        buffers.push_back({block.data, static_cast<uint32_t>(address), block.size});
    return buffers;
}

uint8_t* LinuxLowMemory::Find(uint64_t physical, uint32_t count) {
    // upper_bound gives the first block starting above `physical`, so its predecessor is the only
    // block that can contain it.
    auto after = held_.upper_bound(physical);
    if (after == held_.begin()) return nullptr;
    auto& [start, block] = *std::prev(after);
    // Rejects offsets past the mapped length and counts running past its end, subtracting rather
    // than adding so nothing overflows. E.g. start 0x1000, length 4096: 0x1FFE passes with count 2
    // and fails with count 3.
    if (physical - start >= block.length || count > block.length - (physical - start)) return nullptr;
    return block.data + (physical - start);
}

} // namespace linuxpc
