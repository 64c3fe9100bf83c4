#pragma once
// A simulated PC with the program's HardwareAccess created on it and held in
// TheHardware, as the entry point does. Boards are built in code by the
// tests; the access trace records what an action did, in order.
#include <cstdint>

#include "sim/SimPc.h"
#include "support/SimulatedBoard.h"

struct HwRig : SimulatedBoard {
    explicit HwRig(const sim::Board& board = sim::Board(), bool traceConstruction = false)
        : SimulatedBoard(board, Options(traceConstruction)) {
        CreateHardware();
        pc->Trace().enabled = false;
    }

private:
    static sim::SimPcOptions Options(bool traceConstruction) {
        sim::SimPcOptions options;
        options.trace = traceConstruction;
        return options;
    }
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
