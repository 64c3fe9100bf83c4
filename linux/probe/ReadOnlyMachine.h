#pragma once
// A guard around the machine for probe and capture: reads pass through;
// of the writes only those that select a register for a read pass, to the
// index and address registers CF8h (32-bit) and 70h, 72h, 74h (8-bit). The
// value each of those held first is read before the first write and put
// back by RestoreIndexes (70h with bit 7, the NMI mask, clear). Every other write (ports, memory, MSRs, the SMI
// port write) is not made; it is listed in Refused().
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Machine.h"

namespace linuxpc {

class ReadOnlyMachine : public platform::Machine {
public:
    explicit ReadOnlyMachine(platform::Machine& inner) : inner_(inner) {}

    // Puts back the index registers written, in reverse order of first use.
    void RestoreIndexes();
    const std::vector<std::string>& Refused() const { return refused_; }

    uint8_t In8(uint16_t port) override { return inner_.In8(port); }
    uint16_t In16(uint16_t port) override { return inner_.In16(port); }
    uint32_t In32(uint16_t port) override { return inner_.In32(port); }
    void Out8(uint16_t port, uint8_t value) override;
    void Out16(uint16_t port, uint16_t value) override;
    void Out32(uint16_t port, uint32_t value) override;

    bool InterruptFlag() override { return inner_.InterruptFlag(); }
    void SetInterruptFlag(bool enabled) override { inner_.SetInterruptFlag(enabled); }
    void LoadGdt(const uint8_t image[6]) override { inner_.LoadGdt(image); }
    uint32_t ReadCr0() override { return inner_.ReadCr0(); }
    void WriteCr0(uint32_t value) override { inner_.WriteCr0(value); }
    uint16_t Fs() override { return inner_.Fs(); }
    void LoadFs(uint16_t selector) override { inner_.LoadFs(selector); }

    uint8_t ReadFs8(uint32_t offset) override { return inner_.ReadFs8(offset); }
    uint16_t ReadFs16(uint32_t offset) override { return inner_.ReadFs16(offset); }
    uint32_t ReadFs32(uint32_t offset) override { return inner_.ReadFs32(offset); }
    void WriteFs8(uint32_t offset, uint8_t value) override { Refuse("memory write", offset, value); }
    void WriteFs16(uint32_t offset, uint16_t value) override { Refuse("memory write", offset, value); }
    void WriteFs32(uint32_t offset, uint32_t value) override { Refuse("memory write", offset, value); }

    uint64_t ReadMsr(uint32_t index) override { return inner_.ReadMsr(index); }
    void WriteMsr(uint32_t index, uint64_t value) override;
    platform::CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) override { return inner_.Cpuid(leaf, subleaf); }
    void OutWithRegisters(const platform::SmiRegisters& registers) override;

private:
    void Refuse(const char* what, uint32_t where, uint64_t value);

    platform::Machine& inner_;
    struct Saved {
        uint16_t port;
        unsigned bytes;
        uint32_t value;
    };
    std::vector<Saved> saved_;
    std::vector<std::string> refused_;
};

} // namespace linuxpc
