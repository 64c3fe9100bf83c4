#pragma once
// The I/O port space. Each device claims its port numbers; an access of a
// width the device does not decode at that port is split into byte accesses
// at consecutive ports, as the bus does for narrow devices. Ports nobody
// decodes read all ones and ignore writes.
#include <array>
#include <cstdint>

namespace sim {

class PortDevice {
public:
    virtual ~PortDevice() = default;
    // One access of `bytes` (1, 2 or 4) at a port the device claimed; false
    // when the device does not decode that width there.
    virtual bool In(uint16_t port, unsigned bytes, uint32_t& value) = 0;
    virtual bool Out(uint16_t port, unsigned bytes, uint32_t value) = 0;
};

class PortBus {
public:
    PortBus() { devices_.fill(nullptr); }
    // The device answers ports first .. first + count - 1 (not owned).
    void Claim(uint16_t first, unsigned count, PortDevice* device);
    uint32_t In(uint16_t port, unsigned bytes);
    void Out(uint16_t port, unsigned bytes, uint32_t value);

private:
    std::array<PortDevice*, 0x10000> devices_;
};

} // namespace sim
