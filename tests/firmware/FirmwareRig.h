#pragma once
// A simulated PC with HardwareAccess created on it (held in TheHardware),
// drive C: mapped to a fresh host folder and standard output captured. The
// board's firmware can be put in memory as the board describes it, and any
// hand-made bytes written anywhere in physical memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimPc.h"
#include "sim/firmware/AcpiTableBuilder.h"
#include "support/SimulatedBoard.h"
#include "support/TestFolder.h"

using Bytes = std::vector<uint8_t>;

// What the rig keeps beside the PC: built before it and released after it.
struct FirmwareRigState {
    TestFolder folder{"tolvex-fw"};
    // Runs before the firmware's handler, with the registers and memory it gets.
    std::function<void(const platform::SmiRegisters&, sim::PhysicalMemory&)> onSmi;
};

struct FirmwareRig : FirmwareRigState, SimulatedBoard {
    explicit FirmwareRig(const sim::Board& board = sim::Board()) : SimulatedBoard(board, Options(folder)) {
        CreateHardware();
    }

    // The board's firmware in memory and its SMI variable handler on the SMI
    // command port, `onSmi` watching it. The layout of the ACPI tables.
    sim::AcpiLayout LoadFirmware() {
        EXPECT_EQ(InstallFirmware().error, "");
        WatchSmi([this](const platform::SmiRegisters& registers, sim::PhysicalMemory& memory) {
            if (onSmi) onSmi(registers, memory);
        });
        return firmware.acpi;
    }

    void Write(uint32_t address, const Bytes& bytes) {
        ASSERT_TRUE(pc->Memory().WriteBytes(address, bytes.data(), bytes.size())) << std::hex << address;
    }
    Bytes Read(uint32_t address, size_t count) {
        Bytes bytes(count);
        EXPECT_TRUE(pc->Memory().ReadBytes(address, bytes.data(), count)) << std::hex << address;
        return bytes;
    }

    // The port writes and SMIs the action made.
    std::vector<sim::AccessRecord> Traced(const std::function<void()>& action) {
        std::vector<sim::AccessRecord> writes;
        for (const sim::AccessRecord& r : SimulatedBoard::Traced(action)) {
            if (r.kind == sim::AccessKind::PortOut || r.kind == sim::AccessKind::Smi) writes.push_back(r);
        }
        return writes;
    }

    std::filesystem::path Host(const std::string& name) const { return folder.Host(name); }

private:
    static sim::SimPcOptions Options(const TestFolder& folder) {
        sim::SimPcOptions options;
        options.dos.drives['C'] = folder.Path().string();
        return options;
    }
};
