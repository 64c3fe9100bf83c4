#pragma once
// The port mechanism: the configuration address at CF8h (dword accesses
// only) and the data ports CFCh-CFFh at any width. Bits 24-27 of the
// address carry register bits 8-11 only while bit 46 of model-specific
// register C001001Fh is set; otherwise the register is bits 2-7 of the
// address plus the data port's offset.
#include <cstdint>

#include "sim/PortBus.h"
#include "sim/Processor.h"
#include "sim/devices/PciBus.h"

namespace sim {

class PciConfigPorts : public PortDevice {
public:
    static constexpr uint16_t kAddressPort = 0xCF8;
    static constexpr uint16_t kDataPort = 0xCFC;
    static constexpr uint32_t kProcessorConfigMsr = 0xC001001Fu;
    static constexpr uint64_t kExtendedRegisterBit = 1ull << 46;

    PciConfigPorts(PciBus& bus, const Processor& processor) : bus_(bus), processor_(processor) {}

    bool In(uint16_t port, unsigned bytes, uint32_t& value) override;
    bool Out(uint16_t port, unsigned bytes, uint32_t value) override;

    uint32_t Address() const { return address_; }

private:
    // The register addressed through data port `port`.
    uint16_t Register(uint16_t port) const;

    PciBus& bus_;
    const Processor& processor_;
    uint32_t address_ = 0;
};

} // namespace sim
