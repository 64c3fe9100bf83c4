#pragma once
// Physical memory of the simulated PC: RAM from address 0 (with the legacy
// hole A0000h-DFFFFh), the system ROM at E0000h-FFFFFh, memory-mapped device
// windows, and the A20 gate. Addresses nothing answers read FFh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace sim {

// A device that answers a range of physical addresses.
class MemoryWindow {
public:
    virtual ~MemoryWindow() = default;
    // One access of `bytes` (1, 2 or 4) at `offset` from the window's base;
    // the access lies wholly inside the window.
    virtual uint32_t Read(uint32_t offset, unsigned bytes) = 0;
    virtual void Write(uint32_t offset, unsigned bytes, uint32_t value) = 0;
};

class PhysicalMemory {
public:
    static constexpr uint32_t kHoleBase = 0xA0000;
    static constexpr uint32_t kRomBase = 0xE0000;
    static constexpr uint32_t kRomEnd = 0x100000;

    explicit PhysicalMemory(uint32_t ramBytes);

    uint32_t RamBytes() const { return ramBytes_; }
    // Maps a window of `size` bytes at `base` (not owned); it takes
    // precedence over RAM and ROM. A window may not wrap past 4 GiB.
    void Map(uint32_t base, uint32_t size, MemoryWindow* window);

    // The A20 gate: while closed, bit 20 of every address is ignored.
    bool A20() const { return a20_; }
    void SetA20(bool open) { a20_ = open; }

    // What the processor's accesses see: A20 applies, the ROM is read-only.
    uint32_t Read(uint32_t address, unsigned bytes);
    void Write(uint32_t address, unsigned bytes, uint32_t value);
    // `count` one-byte Reads from address on, in ascending order; spans of
    // RAM and ROM are copied in one step.
    void ReadBlock(uint32_t address, uint8_t* out, size_t count);

    // Checked access for loaders, firmware handlers and tests: the physical
    // address as given (no A20), RAM and ROM only (the ROM is writable here).
    // False, with nothing transferred, when any byte lies elsewhere.
    bool ReadBytes(uint32_t address, void* out, size_t count) const;
    bool WriteBytes(uint32_t address, const void* data, size_t count);
    // Direct pointer to `count` bytes of RAM, or null when they are not all RAM.
    uint8_t* RamPointer(uint32_t address, size_t count);

private:
    struct Mapping {
        uint32_t base;
        uint32_t size;
        MemoryWindow* window;
    };
    struct FreeDeleter {
        void operator()(uint8_t* p) const { std::free(p); }
    };

    // The addresses around one address that answer alike: one window (at
    // offset address - windowBase), or RAM or ROM bytes (at
    // bytes[address - first]), or nothing (both null).
    struct Span {
        uint32_t first = 1;
        uint64_t end = 0; // one past the last address; empty until found
        MemoryWindow* window = nullptr;
        uint32_t windowBase = 0;
        uint8_t* bytes = nullptr;
    };

    uint32_t Gate(uint32_t address) const { return a20_ ? address : address & ~0x100000u; }
    const Mapping* FindWindow(uint32_t address) const;
    Span Locate(uint32_t address) const;
    // The span of the last access, taken again while accesses stay in it.
    const Span& SpanOf(uint32_t address) {
        if (address < span_.first || address >= span_.end) span_ = Locate(address);
        return span_;
    }
    // True when `bytes` gated addresses from `at` on follow each other.
    bool Contiguous(uint32_t at, size_t bytes) const { return a20_ || (at & 0xFFFFFu) + bytes <= 0x100000u; }
    uint8_t* Byte(uint32_t address) const; // RAM or ROM byte, or null
    static bool InRom(uint32_t address) { return address >= kRomBase && address < kRomEnd; }

    uint32_t ramBytes_;
    std::unique_ptr<uint8_t[], FreeDeleter> ram_;
    std::vector<uint8_t> rom_;
    std::vector<Mapping> windows_;
    bool a20_ = false;
    Span span_;
};

} // namespace sim
