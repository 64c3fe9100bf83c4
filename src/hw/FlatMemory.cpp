/*
 * Sets up flat real mode once, then makes every physical byte, word and dword access through FS.
 * Construction opens A20 and loads a descriptor table so that FS, loaded briefly in protected
 * mode, keeps a 4 GiB limit after the return to real mode. Each peek or poke then goes through
 * ThroughFsZero: it saves FS, loads 0 so the base is 0, uses the physical address as the offset
 * and restores FS. The accesses depend on that limit, because loading FS in real mode changes its
 * base but keeps the limit.
 */
#include "hw/FlatMemory.h"

#include <cstring>
#include <type_traits>

#include "platform/Platform.h"

namespace {

// The platform's machine is looked up again on every call rather than cached.
platform::Machine& M() { return *platform::Current().machine; }

// Null descriptor; 16-bit code segment, limit FFFFh (loaded, never
// selected); data segment base 0, limit FFFFFh pages (4 GiB), 32-bit.
constexpr uint8_t DescriptorTemplate[24] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00,
    0x00, 0x9A, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x92, 0xCF, 0x00,
};
// Descriptors are 8 bytes each, so this selector picks the third entry of the table, the 4 GiB
// data segment.
constexpr uint16_t DataSelector = 0x10;
// Bit 0 of CR0: setting it enters protected mode and clearing it returns to real mode.
constexpr uint32_t Cr0ProtectionEnable = 1;

// One physical access: save FS, load it with 0 (base 0, the flat limit
// kept), make the access at FS:address, restore FS. The interrupt flag
// is left alone.
template <class Access>
auto ThroughFsZero(Access access) {
    platform::Machine& m = M();
    const uint16_t fs = m.Fs();
    m.LoadFs(0);
    // Void accesses (the pokes and the block read) have no result to carry past the restore, so
    // the two branches differ only in keeping one.
    if constexpr (std::is_void_v<decltype(access(m))>) {
        access(m);
        m.LoadFs(fs);
    } else {
        // The value is held in a local so that FS is restored before the return.
        const auto value = access(m);
        m.LoadFs(fs);
        return value;
    }
}

} // namespace

FlatMemory::FlatMemory() {
    // A20 is opened first so that addresses with bit 20 set are not wrapped once flat access is in
    // use.
    EnableA20();
    EnableFlatAddressing();
}

void FlatMemory::EnableA20() { M().Out8(0x92, 0x02); }

bool FlatMemory::EnableFlatAddressing() {
    // The table must sit where the processor can read it by linear address.
    platform::LowMemory* low = platform::Current().lowMemory;
    platform::LowBuffer table;
    // Returns before touching the processor when there is no low-memory allocator or no 24-byte
    // block.
    if (low == nullptr || !low->Allocate(sizeof DescriptorTemplate, table)) return false;
    std::memcpy(table.data, DescriptorTemplate, sizeof DescriptorTemplate);

    // GDTR image: a 16-bit limit (table size minus one, here 23), then the 32-bit linear base,
    // both little-endian.
    uint8_t image[6] = {};
    const uint16_t limit = sizeof DescriptorTemplate - 1;
    image[0] = static_cast<uint8_t>(limit);
    image[1] = static_cast<uint8_t>(limit >> 8);
    for (int i = 0; i < 4; ++i) image[2 + i] = static_cast<uint8_t>(table.address >> (8 * i));

    platform::Machine& m = M();
    // Interrupts stay off across the mode switch because no protected-mode interrupt table is
    // loaded here; the caller's flag is put back afterwards.
    const bool interrupts = m.InterruptFlag();
    m.SetInterruptFlag(false);
    m.LoadGdt(image);
    m.WriteCr0(m.ReadCr0() | Cr0ProtectionEnable);
    // Loading FS in protected mode fills its hidden limit from the descriptor, and that limit is
    // still in place after CR0 is cleared.
    m.LoadFs(DataSelector);
    m.WriteCr0(m.ReadCr0() & ~Cr0ProtectionEnable);
    // Back in real mode, selector 0 gives FS base 0 while the 4 GiB limit remains.
    m.LoadFs(0);
    m.SetInterruptFlag(interrupts);

    // The table is read only when FS is loaded in protected mode, so the block is freed once the
    // switch is over.
    low->Free(table);
    return true;
}

uint8_t FlatMemory::Peek8(uint32_t address) {
    return ThroughFsZero([address](platform::Machine& m) { return m.ReadFs8(address); });
}

uint16_t FlatMemory::Peek16(uint32_t address) {
    return ThroughFsZero([address](platform::Machine& m) { return m.ReadFs16(address); });
}

uint32_t FlatMemory::Peek32(uint32_t address) {
    return ThroughFsZero([address](platform::Machine& m) { return m.ReadFs32(address); });
}

void FlatMemory::PeekBlock(uint32_t address, uint8_t* buffer, uint32_t count) {
    // A zero count returns without touching FS.
    if (count == 0) return;
    ThroughFsZero([address, buffer, count](platform::Machine& m) { m.ReadFsBlock(address, buffer, count); });
}

void FlatMemory::Poke8(uint32_t address, uint8_t value) {
    ThroughFsZero([address, value](platform::Machine& m) { m.WriteFs8(address, value); });
}

void FlatMemory::Poke16(uint32_t address, uint16_t value) {
    ThroughFsZero([address, value](platform::Machine& m) { m.WriteFs16(address, value); });
}

void FlatMemory::Poke32(uint32_t address, uint32_t value) {
    ThroughFsZero([address, value](platform::Machine& m) { m.WriteFs32(address, value); });
}
