#pragma once
// A simulated PC with the program's HardwareAccess created on it and held in
// TheHardware, as the entry point does. Boards are built in code by the
// tests; the access trace records what an action did, in order.
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "base/Create.h"
#include "base/ProgramObjects.h"
#include "hw/HardwareAccess.h"
#include "platform/Platform.h"
#include "sim/Pc.h"

struct HwRig {
    explicit HwRig(const sim::Board& board = sim::Board(), bool traceConstruction = false) {
        sim::PcOptions options;
        options.console.out = &out;
        options.console.in = &in;
        options.console.outIsTerminal = false;
        options.console.inIsTerminal = false;
        options.trace = traceConstruction;
        pc = std::make_unique<sim::Pc>(board, options);
        previous = platform::Current();
        platform::Install(pc->Services());
        hw = Create<HardwareAccess>();
        TheHardware = hw;
        pc->Trace().enabled = false;
    }
    ~HwRig() {
        TheHardware = nullptr;
        Destroy(hw);
        platform::Install(previous);
    }
    HwRig(const HwRig&) = delete;
    HwRig& operator=(const HwRig&) = delete;

    // The accesses the action made, in order.
    std::vector<sim::AccessRecord> Traced(const std::function<void()>& action) {
        sim::AccessTrace& trace = pc->Trace();
        trace.records.clear();
        trace.enabled = true;
        action();
        trace.enabled = false;
        return trace.records;
    }

    std::ostringstream out;
    std::istringstream in;
    std::unique_ptr<sim::Pc> pc;
    platform::Services previous;
    HardwareAccess* hw = nullptr;
};

// One PCI function of a board.
inline sim::PciFunctionConfig PciFunction(uint8_t bus, uint8_t device, uint8_t function, uint16_t vendor,
                                          uint16_t deviceId, uint32_t classCode = 0, bool multiFunction = false) {
    sim::PciFunctionConfig config;
    config.bus = bus;
    config.device = device;
    config.function = function;
    config.vendorId = vendor;
    config.deviceId = deviceId;
    config.classCode = static_cast<uint8_t>(classCode >> 16);
    config.subclass = static_cast<uint8_t>(classCode >> 8);
    config.progIf = static_cast<uint8_t>(classCode);
    config.multiFunction = multiFunction;
    return config;
}

inline bool IsPortOut(const sim::AccessRecord& r, uint16_t port) {
    return r.kind == sim::AccessKind::PortOut && r.address == port;
}
inline bool IsPortIn(const sim::AccessRecord& r, uint16_t port) {
    return r.kind == sim::AccessKind::PortIn && r.address == port;
}
