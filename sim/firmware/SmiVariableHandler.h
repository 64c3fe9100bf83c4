#pragma once
// The firmware's system-management-mode variable handler. On a write of EFh
// to the SMI command port it takes the 40-byte parameter block at EBX, gets
// (AH 01h) or sets (AH 03h) the variable it describes in the NVRAM store and
// writes its status into bits 8-15 of the Status field at ESI. Every address
// it is handed is checked against memory before use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Machine.h"
#include "sim/firmware/FirmwareConfig.h"
#include "sim/firmware/FirmwareMemory.h"
#include "sim/firmware/NvramStore.h"

namespace sim {

constexpr uint8_t kVariableCommand = 0xEF;
constexpr uint8_t kGetFunction = 0x01;
constexpr uint8_t kSetFunction = 0x03;
constexpr uint32_t kVariableCallBlockSize = 40;
constexpr uint32_t kMaxNameUnits = 512; // terminator included

// One set the firmware carried out (a delete is a set of size 0).
struct SetRecord {
    std::u16string name;
    host::Guid guid{};
    uint32_t attributes = 0;
    uint32_t size = 0;
};

class SmiVariableHandler {
public:
    // The store is the caller's and must outlive the handler.
    SmiVariableHandler(NvramStore& store, const SmiConfig& config);

    // A write of value to the SMI command port with the given registers.
    void OnCommandWrite(uint8_t value, const platform::SmiRegisters& registers, FirmwareMemory& memory);

    // Successful sets in the order they were made.
    const std::vector<SetRecord>& Sets() const { return sets_; }

private:
    uint8_t Serve(uint8_t function, uint32_t blockAddress, FirmwareMemory& memory);
    uint8_t Get(const uint8_t* block, uint32_t blockAddress, const std::u16string& name, FirmwareMemory& memory);
    uint8_t Set(const uint8_t* block, const std::u16string& name, FirmwareMemory& memory);

    NvramStore& store_;
    std::vector<uint8_t> setStatus_;
    std::vector<uint8_t> getStatus_;
    size_t setsSeen_ = 0;
    size_t getsSeen_ = 0;
    std::vector<SetRecord> sets_;
};

} // namespace sim
