#include "linux/probe/ReadOnlyMachine.h"

#include <cstdio>

namespace linuxpc {

namespace {
constexpr uint16_t kPciAddress = 0xCF8;

bool IsCmosIndex(uint16_t port) { return port == 0x70 || port == 0x72 || port == 0x74; }
} // namespace

void ReadOnlyMachine::Refuse(const char* what, uint32_t where, uint64_t value) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %08Xh <- %llXh", what, where, static_cast<unsigned long long>(value));
    refused_.emplace_back(text);
}

void ReadOnlyMachine::Out8(uint16_t port, uint8_t value) {
    if (!IsCmosIndex(port)) return Refuse("port write", port, value);
    bool known = false;
    for (const Saved& s : saved_) known = known || s.port == port;
    if (!known) saved_.push_back(Saved{port, 1, inner_.In8(port)});
    inner_.Out8(port, value);
}

void ReadOnlyMachine::Out16(uint16_t port, uint16_t value) { Refuse("port write", port, value); }

void ReadOnlyMachine::Out32(uint16_t port, uint32_t value) {
    if (port != kPciAddress) return Refuse("port write", port, value);
    bool known = false;
    for (const Saved& s : saved_) known = known || s.port == port;
    if (!known) saved_.push_back(Saved{port, 4, inner_.In32(port)});
    inner_.Out32(port, value);
}

void ReadOnlyMachine::WriteMsr(uint32_t index, uint64_t value) { Refuse("MSR write", index, value); }

void ReadOnlyMachine::OutWithRegisters(const platform::SmiRegisters& registers) {
    Refuse("SMI port write", registers.edx & 0xFFFF, registers.eax & 0xFF);
}

void ReadOnlyMachine::RestoreIndexes() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->bytes == 4) inner_.Out32(it->port, it->value);
        // Bit 7 of 70h masks NMIs and reads back as nothing reliable: the
        // index goes back with it clear, as the kernel writes it itself.
        else
            inner_.Out8(it->port, static_cast<uint8_t>(it->port == 0x70 ? it->value & 0x7F : it->value));
    }
    saved_.clear();
}

} // namespace linuxpc
