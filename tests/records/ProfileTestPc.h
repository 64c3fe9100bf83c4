#pragma once
// A simulated PC with its firmware for the profile records: the information
// block in the ROM, the ACPI tables naming the SMI command port, and the
// SMI variable handler over an NVRAM store the test prepares. The program's
// HardwareAccess, FirmwareInfo and VariableServices are created on it and
// held in the program-wide references, as the entry point does. Every
// variable call reaching the firmware is noted (function, name, size
// offered) for the tests that check what was asked.
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/Ucs2Text.h"
#include "sim/SimPc.h"
#include "sim/firmware/NvramStore.h"
#include "support/SimulatedBoard.h"

using Bytes = std::vector<uint8_t>;

// The owners of the profile variables, in the firmware's byte order.
inline const host::Guid kSetupGuid = {0x43, 0xD6, 0x87, 0xEC, 0xA4, 0xEB, 0xB5, 0x4B,
                                      0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9};
inline const host::Guid kUserDefaultGuid = {0x13, 0x29, 0x13, 0x8F, 0x07, 0x69, 0x92, 0x41,
                                            0xA2, 0x27, 0x6C, 0xBC, 0xD7, 0xA5, 0x0E, 0x6C};

// A text as UCS-2 bytes, each byte a unit with high byte 0; with the 0000h
// terminator unless told otherwise.
inline Bytes Ucs2(const std::string& text, bool terminated = true) {
    Bytes units;
    for (char c : text) {
        units.push_back(static_cast<uint8_t>(c));
        units.push_back(0);
    }
    if (terminated) units.insert(units.end(), {0, 0});
    return units;
}

inline Bytes Le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

inline Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline sim::NvramVariable Variable(const std::string& name, const host::Guid& guid, Bytes data) {
    sim::NvramVariable variable;
    variable.name = host::Ucs2FromBytes(name);
    variable.guid = guid;
    variable.attributes = 7;
    variable.data = std::move(data);
    return variable;
}

// A write block: the name in a 16-byte field, then the data.
inline Bytes WriteBlock(const std::string& name, const Bytes& data) {
    Bytes block(16, 0);
    for (size_t i = 0; i < name.size() && i < 16; ++i) block[i] = static_cast<uint8_t>(name[i]);
    block.insert(block.end(), data.begin(), data.end());
    return block;
}

// One variable call as the firmware saw it.
struct VariableCall {
    char function;    // 'G' get, 'S' set
    std::string name; // the name's units narrowed to bytes
    uint32_t size;    // data size offered (get) or written (set)
};

class ProfileTestPc : public SimulatedBoard {
public:
    explicit ProfileTestPc(std::vector<sim::NvramVariable> variables = {}, const std::string& model = "DEMO-B450M",
                           uint32_t nvramCapacity = 64u << 10)
        : SimulatedBoard(ProfileBoard(std::move(variables), model, nvramCapacity)) {
        InstallFirmware();
        // Every call is noted before the firmware's handler serves it.
        WatchSmi(
            [this](const platform::SmiRegisters& registers, sim::PhysicalMemory& memory) { Note(registers, memory); });
        CreateProgramObjects();
    }

    // The variable's data, or nothing when the store has no such variable.
    std::optional<Bytes> Data(const std::string& name, const host::Guid& guid) const {
        const sim::NvramVariable* variable = store.Find(host::Ucs2FromBytes(name), guid);
        if (variable == nullptr) return std::nullopt;
        return variable->data;
    }
    // The variables the firmware set, in order (a removal is a set of size 0).
    const std::vector<sim::SetRecord>& Sets() const { return firmware.handler->Sets(); }
    void Put(const std::string& name, const host::Guid& guid, const Bytes& data) {
        store.Set(host::Ucs2FromBytes(name), guid, 7, data);
    }

    std::vector<VariableCall> calls;

private:
    // The demo board's information block in the ROM, ACPI tables naming the
    // SMI command port, and the given NVRAM.
    static sim::Board ProfileBoard(std::vector<sim::NvramVariable> variables, const std::string& model,
                                   uint32_t nvramCapacity) {
        sim::Board board;
        board.firmware.acpi = sim::AcpiConfig{};
        sim::InfoBlockConfig block;
        block.model = model;
        block.major = 1;
        block.minor = 5;
        block.year = 2026;
        block.month = 9;
        block.day = 4;
        block.tag = "DEMO";
        board.firmware.blocks.push_back(block);
        board.firmware.nvram.variables = std::move(variables);
        board.firmware.nvram.capacity = nvramCapacity;
        return board;
    }

    void Note(const platform::SmiRegisters& registers, sim::PhysicalMemory& memory) {
        uint8_t block[40];
        if (!memory.ReadBytes(registers.ebx, block, sizeof(block))) return;
        auto at = [&](int offset) {
            return static_cast<uint32_t>(block[offset]) | static_cast<uint32_t>(block[offset + 1]) << 8 |
                   static_cast<uint32_t>(block[offset + 2]) << 16 | static_cast<uint32_t>(block[offset + 3]) << 24;
        };
        std::string name;
        for (uint32_t address = at(16); name.size() < 512; address += 2) {
            uint8_t unit[2];
            if (!memory.ReadBytes(address, unit, 2) || (unit[0] == 0 && unit[1] == 0)) break;
            name.push_back(static_cast<char>(unit[0]));
        }
        calls.push_back({(registers.eax >> 8) == 1 ? 'G' : 'S', name, at(24)});
    }
};
