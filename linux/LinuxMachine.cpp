/*
 * Forwards ports, MSRs and CPUID to the instruction and MSR interfaces, and keeps the flat set-up
 * in a software model. FS-relative and linear reads go first to the buffers the low-memory
 * allocator holds, then to physical memory. The flat model is given ReadLinear as its way to read
 * memory.
 */
#include "linux/LinuxMachine.h"

#include <cstring>
#include <string>

#include "host/Interrupts.h"

namespace linuxpc {

LinuxMachine::LinuxMachine(Instructions& instructions, PhysicalAccess& physical, LinuxLowMemory& pages, MsrFile& msrs)
    : instructions_(instructions), physical_(physical), pages_(pages), msrs_(msrs),
      flat_([this](uint32_t address, uint8_t* out, uint32_t count) { return ReadLinear(address, out, count); }) {}

void LinuxMachine::Out8(uint16_t port, uint8_t value) {
    if (port == kA20Port) return;
    instructions_.Out8(port, value);
}

bool LinuxMachine::ReadLinear(uint32_t address, uint8_t* out, uint32_t count) {
    // A range wholly inside a held buffer is copied from its mapping. Anything else goes byte by
    // byte through physical memory, and its error text is dropped here.
    if (uint8_t* own = pages_.Find(address, count)) {
        std::memcpy(out, own, count);
        return true;
    }
    std::string error;
    return physical_.ReadBytes(address, out, count, error);
}

uint32_t LinuxMachine::FsRead(uint32_t offset, unsigned bytes) {
    const uint32_t linear = flat_.FsLinear(offset, bytes, false);
    if (uint8_t* own = pages_.Find(linear, bytes)) {
        uint32_t value = 0;
        // Assembled little-endian: bytes 34 12 give 0x1234.
        for (unsigned i = 0; i < bytes; ++i) value |= uint32_t{own[i]} << (8 * i);
        return value;
    }
    return physical_.Read(linear, bytes);
}

void LinuxMachine::FsWrite(uint32_t offset, unsigned bytes, uint32_t value) {
    const uint32_t linear = flat_.FsLinear(offset, bytes, true);
    if (uint8_t* own = pages_.Find(linear, bytes)) {
        // Stored little-endian into the held buffer; nothing reaches physical memory for these
        // bytes.
        for (unsigned i = 0; i < bytes; ++i) own[i] = static_cast<uint8_t>(value >> (8 * i));
        return;
    }
    physical_.Write(linear, bytes, value);
}

void LinuxMachine::OutWithRegisters(const platform::SmiRegisters& registers) {
    // Only the low 16 bits of EDX name the port, so this write to port 92h is dropped just as Out8
    // drops it.
    if (static_cast<uint16_t>(registers.edx) == kA20Port) return;
    // A caught Ctrl-C stops the run before the firmware is called, not during it.
    host::StopIfInterrupted();
    // Only EAX, EBX, EDX and ESI are passed on to the instruction interface.
    SmiCall call;
    call.eax = registers.eax;
    call.ebx = registers.ebx;
    call.edx = registers.edx;
    call.esi = registers.esi;
    instructions_.OutWithRegisters(call);
}

} // namespace linuxpc
