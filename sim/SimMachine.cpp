/*
 * Carries the program's hardware accesses. Each port access first checks for a host interrupt,
 * then advances simulated time and is traced with its value cut to the access width. Byte writes
 * through Out8 or OutWithRegisters may run the SMI handler registered for that port. FS-relative
 * accesses pass the processor's segment checks before reaching physical memory, and those at or
 * above 1 MiB are traced.
 */
#include "sim/SimMachine.h"

#include "host/Interrupts.h"

namespace sim {

namespace {
constexpr uint32_t kOneMiB = 0x100000;

uint32_t Mask(unsigned bytes) { return bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1; }
} // namespace

uint32_t SimMachine::PortIn(uint16_t port, unsigned bytes) {
    host::StopIfInterrupted();
    time_.Advance(Timebase::kPortAccessMicroseconds);
    uint32_t value = ports_.In(port, bytes) & Mask(bytes);
    // The record is added after the device answers, so it holds the value returned.
    trace_.Add(AccessRecord{AccessKind::PortIn, static_cast<uint8_t>(bytes * 8), port, value, {}});
    return value;
}

void SimMachine::PortOut(uint16_t port, unsigned bytes, uint32_t value) {
    host::StopIfInterrupted();
    time_.Advance(Timebase::kPortAccessMicroseconds);
    value &= Mask(bytes);
    // The record is added before the device acts, so the OUT record comes before any SMI record
    // that RaiseSmi adds.
    trace_.Add(AccessRecord{AccessKind::PortOut, static_cast<uint8_t>(bytes * 8), port, value, {}});
    ports_.Out(port, bytes, value);
}

void SimMachine::Out8(uint16_t port, uint8_t value) {
    PortOut(port, 1, value);
    // Only EAX and EDX carry the write; the other registers keep their defaults.
    platform::SmiRegisters registers;
    registers.eax = value;
    registers.edx = port;
    RaiseSmi(port, registers);
}

void SimMachine::OutWithRegisters(const platform::SmiRegisters& registers) {
    uint16_t port = static_cast<uint16_t>(registers.edx);
    PortOut(port, 1, registers.eax & 0xFFu);
    RaiseSmi(port, registers);
}

void SimMachine::RaiseSmi(uint16_t port, const platform::SmiRegisters& registers) {
    auto it = smi_.find(port);
    // A port with no handler, or with an empty one, raises nothing. The handler gets physical
    // memory directly, so its own accesses are not traced.
    if (it == smi_.end() || !it->second) return;
    AccessRecord record{AccessKind::Smi, 0, port, registers.eax & 0xFFu, registers};
    trace_.Add(record);
    it->second(registers, memory_);
}

uint32_t SimMachine::FsRead(uint32_t offset, unsigned bytes) {
    uint32_t linear = processor_.FsLinear(offset, bytes, false);
    uint32_t value = memory_.Read(linear, bytes);
    if (linear >= kOneMiB)
        trace_.Add(AccessRecord{AccessKind::MemoryRead, static_cast<uint8_t>(bytes * 8), linear, value, {}});
    return value;
}

void SimMachine::ReadFsBlock(uint32_t offset, uint8_t* bytes, uint32_t count) {
    if (!processor_.FsHolds(offset, count)) {
        // Byte by byte, so that a fault names the first byte outside FS.
        for (uint32_t k = 0; k < count; ++k) bytes[k] = ReadFs8(offset + k);
        return;
    }
    // The fast path needs every byte inside FS, and its start is the linear address of the first
    // byte.
    uint32_t linear = processor_.FsLinear(offset, 1, false);
    memory_.ReadBlock(linear, bytes, count);
    // When tracing is off, the per-byte trace loop is skipped.
    if (!trace_.enabled) return;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t at = linear + k;
        if (at >= kOneMiB) trace_.Add(AccessRecord{AccessKind::MemoryRead, 8, at, bytes[k], {}});
    }
}

void SimMachine::FsWrite(uint32_t offset, unsigned bytes, uint32_t value) {
    uint32_t linear = processor_.FsLinear(offset, bytes, true);
    if (linear >= kOneMiB)
        trace_.Add(AccessRecord{AccessKind::MemoryWrite, static_cast<uint8_t>(bytes * 8), linear, value, {}});
    memory_.Write(linear, bytes, value);
}

} // namespace sim
