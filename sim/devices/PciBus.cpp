/*
 * Holds the board's PCI functions in a map keyed by packed bus, device and function, and routes
 * configuration reads and writes to them. Read and Write look the function up through Find. When
 * it is absent or the register lies past the 4 KiB space, a read answers all ones and a write is
 * dropped. An access inside one dword goes straight to the function, and any other access is split
 * into single bytes.
 */
#include "sim/devices/PciBus.h"

#include "sim/devices/IndexedPairFunction.h"

namespace sim {

PciBus::PciBus(const Board& board) {
    for (const PciFunctionConfig& config : board.pci) {
        std::unique_ptr<PciFunction> function;
        // The function at bus 0, device 18h, function 2 is built as an IndexedPairFunction fed
        // from board.indexedPair. A later config with the same address replaces an earlier one in
        // the map.
        if (config.bus == 0 && config.device == 0x18 && config.function == 2) {
            function = std::make_unique<IndexedPairFunction>(config, board.indexedPair);
        } else {
            function = std::make_unique<PciFunction>(config);
        }
        functions_[Key(config.bus, config.device, config.function)] = std::move(function);
    }
}

PciFunction* PciBus::Find(uint8_t bus, uint8_t device, uint8_t function) const {
    // Key masks device to five bits and function to three, so larger values are refused here
    // instead of aliasing another function.
    if (device > 0x1F || function > 7) return nullptr;
    auto it = functions_.find(Key(bus, device, function));
    return it == functions_.end() ? nullptr : it->second.get();
}

uint32_t PciBus::Read(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, unsigned bytes) const {
    PciFunction* f = Find(bus, device, function);
    // All ones at the access width: 2 bytes gives FFFFh, and 4 or more gives FFFFFFFFh.
    uint32_t ones = bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
    if (f == nullptr || reg >= PciFunction::kSpaceBytes) return ones;
    // E.g. reg 3Eh with 4 bytes: (3Eh & 3) + 4 = 6, so the access crosses a dword and goes byte by
    // byte; bytes past FFFh read FFh.
    if ((reg & 3u) + bytes <= 4) return f->Read(reg, bytes);
    uint32_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) {
        uint16_t at = static_cast<uint16_t>(reg + i);
        uint32_t byte = at < PciFunction::kSpaceBytes ? f->Read(at, 1) & 0xFFu : 0xFFu;
        value |= byte << (8 * i);
    }
    return value;
}

void PciBus::Write(uint8_t bus, uint8_t device, uint8_t function, uint16_t reg, unsigned bytes, uint32_t value) const {
    PciFunction* f = Find(bus, device, function);
    if (f == nullptr || reg >= PciFunction::kSpaceBytes) return;
    if ((reg & 3u) + bytes <= 4) {
        f->Write(reg, bytes, value);
        return;
    }
    for (unsigned i = 0; i < bytes; ++i) {
        uint16_t at = static_cast<uint16_t>(reg + i);
        // Byte i of value goes to reg + i, and bytes past the end of the space are dropped.
        if (at < PciFunction::kSpaceBytes) f->Write(at, 1, (value >> (8 * i)) & 0xFFu);
    }
}

} // namespace sim
