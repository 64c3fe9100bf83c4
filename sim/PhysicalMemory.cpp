#include "sim/PhysicalMemory.h"

#include <new>

namespace sim {

PhysicalMemory::PhysicalMemory(uint32_t ramBytes)
    : ramBytes_(ramBytes),
      ram_(static_cast<uint8_t*>(std::calloc(ramBytes == 0 ? 1 : ramBytes, 1))),
      rom_(kRomEnd - kRomBase, 0xFF) {
    if (!ram_) throw std::bad_alloc();
}

void PhysicalMemory::Map(uint32_t base, uint32_t size, MemoryWindow* window) {
    windows_.push_back(Mapping{base, size, window});
}

const PhysicalMemory::Mapping* PhysicalMemory::FindWindow(uint32_t address) const {
    for (const Mapping& m : windows_) {
        if (address >= m.base && address - m.base < m.size) return &m;
    }
    return nullptr;
}

uint8_t* PhysicalMemory::Byte(uint32_t address) const {
    if (InRom(address)) return const_cast<uint8_t*>(&rom_[address - kRomBase]);
    if (address >= kHoleBase && address < kRomBase) return nullptr;
    if (address < ramBytes_) return ram_.get() + address;
    return nullptr;
}

uint32_t PhysicalMemory::Read(uint32_t address, unsigned bytes) {
    uint32_t at = Gate(address);
    if (const Mapping* m = FindWindow(at)) {
        if (at - m->base <= m->size - bytes) return m->window->Read(at - m->base, bytes);
    }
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

void PhysicalMemory::Write(uint32_t address, unsigned bytes, uint32_t value) {
    uint32_t at = Gate(address);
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
    if (count - 1 > 0xFFFFFFFFu - address) return false;
    for (size_t i = 0; i < count; ++i) {
        if (Byte(address + static_cast<uint32_t>(i)) == nullptr) return false;
    }
    for (size_t i = 0; i < count; ++i) static_cast<uint8_t*>(out)[i] = *Byte(address + static_cast<uint32_t>(i));
    return true;
}

bool PhysicalMemory::WriteBytes(uint32_t address, const void* data, size_t count) {
    if (count == 0) return true;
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
    if (address < kRomEnd && last >= kHoleBase) return nullptr;
    return ram_.get() + address;
}

} // namespace sim
