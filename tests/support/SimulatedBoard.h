#pragma once
// A simulated PC installed as the platform, the way the entry point finds
// it: the board's PC with standard streams captured (CapturedPc) and the
// board's NVRAM store. On request the board's firmware is put in place and the program-wide
// objects are created on it. The rig destroys what it created, in reverse
// order, and restores the platform that was installed before it.
#include <functional>
#include <utility>
#include <vector>

#include "base/Create.h"
#include "firmware/FirmwareInfo.h"
#include "firmware/VariableServices.h"
#include "hw/HardwareAccess.h"
#include "platform/Platform.h"
#include "sim/SimPc.h"
#include "sim/firmware/FirmwareInstall.h"
#include "sim/firmware/NvramStore.h"
#include "sim/firmware/PhysicalMemoryView.h"
#include "support/CapturedPc.h"

class SimulatedBoard : public CapturedPc {
public:
    using SmiWatcher = std::function<void(const platform::SmiRegisters&, sim::PhysicalMemory&)>;

    explicit SimulatedBoard(const sim::Board& board, sim::SimPcOptions options = {})
        : CapturedPc(board, std::move(options)), store(board.firmware.nvram) {
        previous_ = platform::Current();
        platform::Install(pc->Services());
    }
    ~SimulatedBoard() {
        if (variables_ != nullptr) {
            Destroy(variables_);
            TheVariables = nullptr;
        }
        if (firmwareInfo_ != nullptr) {
            Destroy(firmwareInfo_);
            TheFirmwareInfo = nullptr;
        }
        if (hw != nullptr) {
            TheHardware = nullptr;
            Destroy(hw);
        }
        platform::Install(previous_);
        // The PC, and with it the SMI handler, goes before the store it serves.
        pc.reset();
    }
    SimulatedBoard(const SimulatedBoard&) = delete;
    SimulatedBoard& operator=(const SimulatedBoard&) = delete;

    // The board's firmware in memory and its variable handler on the SMI
    // command port; the error text is empty when everything was put in place.
    const sim::InstalledFirmware& InstallFirmware() {
        firmware = sim::InstallFirmware(*pc, store);
        return firmware;
    }

    // Runs `watcher` on every SMI the firmware's handler serves, just before it.
    void WatchSmi(SmiWatcher watcher) {
        if (!firmware.handler) return;
        pc->AttachSmiHandler(
            firmware.smiPort,
            [this, watcher = std::move(watcher)](const platform::SmiRegisters& registers, sim::PhysicalMemory& memory) {
                watcher(registers, memory);
                sim::PhysicalMemoryView view(memory);
                firmware.handler->OnCommandWrite(static_cast<uint8_t>(registers.eax), registers, view);
            });
    }

    // The program's HardwareAccess, held in TheHardware.
    void CreateHardware() {
        hw = Create<HardwareAccess>();
        TheHardware = hw;
    }

    // HardwareAccess, FirmwareInfo and VariableServices in the program-wide
    // references; the firmware must be in place first.
    void CreateProgramObjects() {
        CreateHardware();
        firmwareInfo_ = Create<FirmwareInfo>();
        TheFirmwareInfo = firmwareInfo_;
        variables_ = Create<VariableServices>();
        TheVariables = variables_;
    }

    // Every access the action made, in order.
    std::vector<sim::AccessRecord> Traced(const std::function<void()>& action) {
        sim::AccessTrace& trace = pc->Trace();
        trace.records.clear();
        trace.enabled = true;
        action();
        trace.enabled = false;
        return trace.records;
    }

    sim::NvramStore store;
    sim::InstalledFirmware firmware;
    HardwareAccess* hw = nullptr;

private:
    FirmwareInfo* firmwareInfo_ = nullptr;
    VariableServices* variables_ = nullptr;
    platform::Services previous_;
};
