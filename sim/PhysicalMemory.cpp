/*
 * Each physical address is answered by the first mapped window that holds it, or else by ROM, RAM
 * or nothing. The span found for the last access is cached in span_, so later accesses inside it
 * skip the lookup; Map empties that cache. Processor accesses pass through Gate for A20, and ones
 * that leave their span fall back to a whole-window call or to single bytes, each gated on its
 * own. ReadBytes, WriteBytes and RamPointer ignore windows and A20 and check every byte before
 * touching any.
 */
#include "sim/PhysicalMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace sim {

// Asking calloc for at least one byte keeps a zero-size RAM from giving a null pointer, which
// would throw; RAM starts zeroed and the 128 KiB ROM starts as FFh.
PhysicalMemory::PhysicalMemory(uint32_t ramBytes)
    : ramBytes_(ramBytes), ram_(static_cast<uint8_t*>(std::calloc(ramBytes == 0 ? 1 : ramBytes, 1))),
      rom_(kRomEnd - kRomBase, 0xFF) {
    if (!ram_) throw std::bad_alloc();
}

// Appending keeps mapping order as precedence. The default Span (first 1, end 0) holds no address,
// so the next SpanOf calls Locate again and sees the new window.
void PhysicalMemory::Map(uint32_t base, uint32_t size, MemoryWindow* window) {
    windows_.push_back(Mapping{base, size, window});
    span_ = Span();
}

// Comparing the offset with the size stays correct for a window that ends exactly at 4 GiB.
const PhysicalMemory::Mapping* PhysicalMemory::FindWindow(uint32_t address) const {
    for (const Mapping& m : windows_) {
        if (address >= m.base && address - m.base < m.size) return &m;
    }
    return nullptr;
}

PhysicalMemory::Span PhysicalMemory::Locate(uint32_t address) const {
    Span span;
    size_t precedence = windows_.size(); // windows mapped before this one take precedence
    for (size_t i = 0; i < windows_.size(); ++i) {
        const Mapping& m = windows_[i];
        if (address >= m.base && address - m.base < m.size) {
            span.first = m.base;
            span.end = uint64_t{m.base} + m.size;
            span.window = m.window;
            span.windowBase = m.base;
            precedence = i;
            break;
        }
    }
    // No window holds the address, so the fixed layout decides. For RAM above 1 MiB the span
    // starts at kRomEnd and its bytes pointer is offset to match, so bytes[address - first] is
    // ram_[address]; with 64 MiB of RAM, address 200000h gets the span 100000h-4000000h.
    if (span.window == nullptr) {
        if (InRom(address)) {
            span.first = kRomBase;
            span.end = kRomEnd;
            span.bytes = const_cast<uint8_t*>(rom_.data());
        } else if (address >= kHoleBase && address < kRomBase) {
            span.first = kHoleBase;
            span.end = kRomBase;
        } else if (address < kHoleBase) {
            // Past the end of a small RAM, the addresses up to the hole answer nothing; with 512
            // KiB that is 80000h-9FFFFh.
            bool ram = address < ramBytes_;
            span.first = ram ? 0 : ramBytes_;
            span.end = ram ? (ramBytes_ < kHoleBase ? ramBytes_ : kHoleBase) : kHoleBase;
            if (ram) span.bytes = ram_.get();
        } else {
            bool ram = address < ramBytes_;
            span.first = ram ? kRomEnd : (ramBytes_ > kRomEnd ? ramBytes_ : kRomEnd);
            span.end = ram ? ramBytes_ : uint64_t{1} << 32;
            if (ram) span.bytes = ram_.get() + kRomEnd;
        }
    }
    // Clipped by the windows that take precedence over what was found.
    for (size_t i = 0; i < precedence; ++i) {
        const Mapping& m = windows_[i];
        uint64_t end = uint64_t{m.base} + m.size;
        // An earlier window lying below the address but inside the span moves first up, and bytes
        // moves with it; one lying above the address moves end down. The cached span therefore
        // never covers a window that outranks it.
        if (end <= address && end > span.first) {
            if (span.bytes != nullptr) span.bytes += end - span.first;
            span.first = static_cast<uint32_t>(end);
        } else if (m.base > address && m.base < span.end) {
            span.end = m.base;
        }
    }
    return span;
}

// ROM is checked first, so RAM under E0000h-FFFFFh and under the hole is never reached here.
uint8_t* PhysicalMemory::Byte(uint32_t address) const {
    if (InRom(address)) return const_cast<uint8_t*>(&rom_[address - kRomBase]);
    if (address >= kHoleBase && address < kRomBase) return nullptr;
    if (address < ramBytes_) return ram_.get() + address;
    return nullptr;
}

uint32_t PhysicalMemory::Read(uint32_t address, unsigned bytes) {
    uint32_t at = Gate(address);
    const Span& span = SpanOf(at);
    // The fast path needs the whole access inside the cached span and, with A20 closed, no
    // crossing of a 1 MiB boundary, where the gated addresses jump back.
    if (at + uint64_t{bytes} <= span.end && Contiguous(at, bytes)) {
        if (span.window != nullptr) return span.window->Read(at - span.windowBase, bytes);
        // When nothing answers, the result is all ones at the access width, for example FFFFh for
        // two bytes.
        if (span.bytes == nullptr) return bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
        const uint8_t* p = span.bytes + (at - span.first);
        uint32_t value = 0;
        for (unsigned i = 0; i < bytes; ++i) value |= uint32_t{p[i]} << (8 * i);
        return value;
    }
    // The access leaves the span, but a window that holds both its start and its whole length
    // still takes it in one call.
    if (const Mapping* m = FindWindow(at)) {
        if (at - m->base <= m->size - bytes) return m->window->Read(at - m->base, bytes);
    }
    // Otherwise the access goes byte by byte, gating each address. With A20 closed, a two-byte
    // read at FFFFFh takes its second byte from address 0.
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        uint32_t one = Gate(address + i);
        uint32_t byte = 0xFF;
        if (const Mapping* m = FindWindow(one)) {
            byte = m->window->Read(one - m->base, 1) & 0xFFu;
        } else if (const uint8_t* p = Byte(one)) {
            byte = *p;
        }
        value |= byte << (8 * i);
    }
    return value;
}

// Copies in runs, each cut at the end of the current span, at the next 1 MiB boundary while A20 is
// closed, and at 4 GiB. Each run holds at least one byte, so the loop ends. With A20 closed, 32
// bytes from FFFF0h come as 16 ROM bytes and then the rest from address 0.
void PhysicalMemory::ReadBlock(uint32_t address, uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        uint32_t here = address + static_cast<uint32_t>(done);
        uint32_t at = Gate(here);
        const Span& span = SpanOf(at);
        uint64_t run = span.end - at;
        if (!a20_) run = std::min<uint64_t>(run, 0x100000u - (at & 0xFFFFFu));
        // Up to the end of the address space, where the next address wraps.
        run = std::min<uint64_t>(run, (uint64_t{1} << 32) - here);
        size_t n = static_cast<size_t>(std::min<uint64_t>(run, count - done));
        if (span.window != nullptr) {
            uint32_t offset = at - span.windowBase;
            for (size_t k = 0; k < n; ++k) {
                out[done + k] = static_cast<uint8_t>(span.window->Read(offset + static_cast<uint32_t>(k), 1));
            }
        } else if (span.bytes != nullptr) {
            std::memcpy(out + done, span.bytes + (at - span.first), n);
        } else {
            std::memset(out + done, 0xFF, n);
        }
        done += n;
    }
}

void PhysicalMemory::Write(uint32_t address, unsigned bytes, uint32_t value) {
    uint32_t at = Gate(address);
    // Write does not use the cached span. Each byte that no window takes goes to RAM, while ROM
    // bytes and unanswered bytes are dropped.
    if (const Mapping* m = FindWindow(at)) {
        if (at - m->base <= m->size - bytes) {
            m->window->Write(at - m->base, bytes, value);
            return;
        }
    }
    for (unsigned i = 0; i < bytes; ++i) {
        uint32_t one = Gate(address + i);
        uint8_t byte = static_cast<uint8_t>(value >> (8 * i));
        if (const Mapping* m = FindWindow(one)) {
            m->window->Write(one - m->base, 1, byte);
        } else if (!InRom(one)) {
            if (uint8_t* p = Byte(one)) *p = byte;
        }
    }
}

bool PhysicalMemory::ReadBytes(uint32_t address, void* out, size_t count) const {
    if (count == 0) return true;
    // Rejects a range that runs past 4 GiB, such as three bytes at FFFFFFFEh.
    if (count - 1 > 0xFFFFFFFFu - address) return false;
    for (size_t i = 0; i < count; ++i) {
        if (Byte(address + static_cast<uint32_t>(i)) == nullptr) return false;
    }
    for (size_t i = 0; i < count; ++i) static_cast<uint8_t*>(out)[i] = *Byte(address + static_cast<uint32_t>(i));
    return true;
}

bool PhysicalMemory::WriteBytes(uint32_t address, const void* data, size_t count) {
    if (count == 0) return true;
    // Byte yields ROM bytes as well as RAM bytes, so the ROM is writable here.
    if (count - 1 > 0xFFFFFFFFu - address) return false;
    for (size_t i = 0; i < count; ++i) {
        if (Byte(address + static_cast<uint32_t>(i)) == nullptr) return false;
    }
    for (size_t i = 0; i < count; ++i) *Byte(address + static_cast<uint32_t>(i)) = static_cast<const uint8_t*>(data)[i];
    return true;
}

uint8_t* PhysicalMemory::RamPointer(uint32_t address, size_t count) {
    if (count == 0 || count - 1 > 0xFFFFFFFFu - address) return nullptr;
    uint32_t last = address + static_cast<uint32_t>(count - 1);
    if (last >= ramBytes_) return nullptr;
    // ram_ is indexed by physical address, so a range touching A0000h-FFFFFh gets null; 20h bytes
    // at 9FFF0h reach A000Fh and are refused.
    if (address < kRomEnd && last >= kHoleBase) return nullptr;
    return ram_.get() + address;
}

} // namespace sim
