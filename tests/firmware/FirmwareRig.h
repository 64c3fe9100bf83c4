#pragma once
// A simulated PC with HardwareAccess created on it (held in TheHardware),
// drive C: mapped to a fresh host folder and standard output captured. The
// board's firmware can be put in memory as the board describes it, and any
// hand-made bytes written anywhere in physical memory.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/Create.h"
#include "base/ProgramObjects.h"
#include "hw/HardwareAccess.h"
#include "platform/Platform.h"
#include "sim/Pc.h"
#include "sim/firmware/AcpiTableBuilder.h"
#include "sim/firmware/InfoBlock.h"
#include "sim/firmware/NvramStore.h"
#include "sim/firmware/SmiVariableHandler.h"

using Bytes = std::vector<uint8_t>;

struct FirmwareRig {
    explicit FirmwareRig(const sim::Board& board = sim::Board()) : store(board.firmware.nvram) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "tolvex-fw-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                           std::to_string(::getpid());
        for (char& c : name) c = c == '/' ? '_' : c;
        folder = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        sim::PcOptions options;
        options.console.out = &out;
        options.console.in = &in;
        options.console.outIsTerminal = false;
        options.console.inIsTerminal = false;
        options.dos.drives['C'] = folder.string();
        pc = std::make_unique<sim::Pc>(board, options);
        previous = platform::Current();
        platform::Install(pc->Services());
        hw = Create<HardwareAccess>();
        TheHardware = hw;
    }
    ~FirmwareRig() {
        TheHardware = nullptr;
        Destroy(hw);
        platform::Install(previous);
        std::filesystem::remove_all(folder);
    }
    FirmwareRig(const FirmwareRig&) = delete;
    FirmwareRig& operator=(const FirmwareRig&) = delete;

    // The board's ACPI tables and information blocks in memory, and its SMI
    // variable handler on the SMI command port. The layout of the tables.
    sim::AcpiLayout LoadFirmware() {
        const sim::FirmwareConfig& firmware = pc->GetBoard().firmware;
        sim::AcpiLayout layout;
        if (firmware.acpi) {
            uint32_t tables = firmware.acpi->tablesAddress.value_or(pc->GetBoard().ramBytes - 0x10000);
            layout = sim::BuildAcpiTables(*firmware.acpi, tables);
            for (const sim::MemoryImage& image : layout.images) Write(image.address, image.bytes);
        }
        for (const sim::InfoBlockConfig& config : firmware.blocks) {
            auto block = sim::BuildInfoBlock(config);
            Write(config.address, Bytes(block.begin(), block.end()));
        }
        if (firmware.smi.handler) {
            handler = std::make_unique<sim::SmiVariableHandler>(store, firmware.smi);
            uint16_t port = firmware.smi.port.value_or(firmware.acpi ? firmware.acpi->smiCommandPort : 0xB2);
            pc->AttachSmiHandler(port, [this](const platform::SmiRegisters& registers, sim::PhysicalMemory& memory) {
                if (onSmi) onSmi(registers, memory);
                View view(memory);
                handler->OnCommandWrite(static_cast<uint8_t>(registers.eax), registers, view);
            });
        }
        return layout;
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
        sim::AccessTrace& trace = pc->Trace();
        trace.records.clear();
        trace.enabled = true;
        action();
        trace.enabled = false;
        std::vector<sim::AccessRecord> writes;
        for (const sim::AccessRecord& r : trace.records) {
            if (r.kind == sim::AccessKind::PortOut || r.kind == sim::AccessKind::Smi) writes.push_back(r);
        }
        return writes;
    }

    std::filesystem::path Host(const std::string& name) const { return folder / name; }

    struct View : sim::FirmwareMemory {
        explicit View(sim::PhysicalMemory& m) : memory(m) {}
        bool Read(uint32_t address, uint8_t* bytes, uint32_t count) override {
            return memory.ReadBytes(address, bytes, count);
        }
        bool Write(uint32_t address, const uint8_t* bytes, uint32_t count) override {
            return memory.WriteBytes(address, bytes, count);
        }
        sim::PhysicalMemory& memory;
    };

    std::filesystem::path folder;
    std::ostringstream out;
    std::istringstream in;
    sim::NvramStore store;
    std::unique_ptr<sim::SmiVariableHandler> handler;
    // Runs before the firmware's handler, with the registers and memory it gets.
    std::function<void(const platform::SmiRegisters&, sim::PhysicalMemory&)> onSmi;
    std::unique_ptr<sim::Pc> pc;
    platform::Services previous;
    HardwareAccess* hw = nullptr;
};
