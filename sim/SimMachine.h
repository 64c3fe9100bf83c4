#pragma once
// The platform Machine of the simulated PC: routes the program's port
// accesses through the port bus (one microsecond of machine time each),
// its FS-relative accesses through the processor's FS segment to physical
// memory, and its processor instructions to the processor. Records the
// optional access trace and raises SMIs on ports that have a handler.
#include <cstdint>
#include <functional>
#include <map>

#include "platform/Machine.h"
#include "platform/ModelledFsMachine.h"
#include "sim/AccessTrace.h"
#include "sim/PhysicalMemory.h"
#include "sim/PortBus.h"
#include "sim/Processor.h"
#include "sim/Timebase.h"

namespace sim {

// A software SMI handler: gets the registers of the port write and reaches
// simulated memory through the checked operations of PhysicalMemory
// (ReadBytes / WriteBytes).
using SmiHandler = std::function<void(const platform::SmiRegisters& registers, PhysicalMemory& memory)>;

class SimMachine : public platform::ModelledFsMachine {
public:
    SimMachine(PortBus& ports, PhysicalMemory& memory, Processor& processor, Timebase& time, AccessTrace& trace)
        : ports_(ports), memory_(memory), processor_(processor), time_(time), trace_(trace) {}

    // A byte written to `port` (by Out8 or OutWithRegisters) raises an SMI
    // that runs the handler after the write. Replaces an earlier handler.
    void AttachSmiHandler(uint16_t port, SmiHandler handler) { smi_[port] = std::move(handler); }

    uint8_t In8(uint16_t port) override { return static_cast<uint8_t>(PortIn(port, 1)); }
    uint16_t In16(uint16_t port) override { return static_cast<uint16_t>(PortIn(port, 2)); }
    uint32_t In32(uint16_t port) override { return PortIn(port, 4); }
    void Out8(uint16_t port, uint8_t value) override;
    void Out16(uint16_t port, uint16_t value) override { PortOut(port, 2, value); }
    void Out32(uint16_t port, uint32_t value) override { PortOut(port, 4, value); }

    bool InterruptFlag() override { return processor_.InterruptFlag(); }
    void SetInterruptFlag(bool enabled) override { processor_.SetInterruptFlag(enabled); }
    void LoadGdt(const uint8_t image[6]) override { processor_.LoadGdt(image); }
    uint32_t ReadCr0() override { return processor_.Cr0(); }
    void WriteCr0(uint32_t value) override { processor_.WriteCr0(value); }
    uint16_t Fs() override { return processor_.Fs().selector; }
    void LoadFs(uint16_t selector) override { processor_.LoadFs(selector); }

    void ReadFsBlock(uint32_t offset, uint8_t* bytes, uint32_t count) override;

    uint64_t ReadMsr(uint32_t index) override { return processor_.ReadMsr(index); }
    void WriteMsr(uint32_t index, uint64_t value) override { processor_.WriteMsr(index, value); }
    platform::CpuidResult Cpuid(uint32_t leaf, uint32_t) override { return processor_.Cpuid(leaf); }

    void OutWithRegisters(const platform::SmiRegisters& registers) override;

protected:
    uint32_t FsRead(uint32_t offset, unsigned bytes) override;
    void FsWrite(uint32_t offset, unsigned bytes, uint32_t value) override;

private:
    uint32_t PortIn(uint16_t port, unsigned bytes);
    void PortOut(uint16_t port, unsigned bytes, uint32_t value);
    void RaiseSmi(uint16_t port, const platform::SmiRegisters& registers);

    PortBus& ports_;
    PhysicalMemory& memory_;
    Processor& processor_;
    Timebase& time_;
    AccessTrace& trace_;
    std::map<uint16_t, SmiHandler> smi_;
};

} // namespace sim
