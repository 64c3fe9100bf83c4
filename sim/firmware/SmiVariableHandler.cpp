/*
 * Serves the firmware's get-variable and set-variable calls on top of NvramStore. A command write
 * equal to kVariableCommand takes the function from bits 8–15 of EAX and the parameter block's
 * address from EBX, and writes the status byte at ESI + 1. Serve first hands out any injected
 * answers for the board, then reads the block and the name from memory and dispatches to Get or
 * Set. Successful sets are recorded in sets_.
 */
#include "sim/firmware/SmiVariableHandler.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/LittleEndian.h"
#include "sim/firmware/VariableStatus.h"

namespace sim {
namespace {

// Field offsets of the parameter block.
constexpr uint32_t kGuidOffset = 0;
// The GUID occupies bytes 0–15, followed by 32-bit little-endian fields: the name's address,
// attributes, data size and data address.
constexpr uint32_t kNameAddressOffset = 16;
constexpr uint32_t kAttributesOffset = 20;
constexpr uint32_t kDataSizeOffset = 24;
constexpr uint32_t kDataAddressOffset = 28;

// Summed in 64 bits so that nothing wraps. Address 0xFFFFFFFE with count 2 ends exactly at 4 GiB
// and passes, while count 3 fails.
bool FitsAddressSpace(uint32_t address, uint32_t count) {
    return static_cast<uint64_t>(address) + count <= (uint64_t{1} << 32);
}

// The zero-terminated UCS-2 name; nothing when a unit cannot be read, no
// terminator comes within kMaxNameUnits, or the name is empty.
std::optional<std::u16string> ReadName(uint32_t address, FirmwareMemory& memory) {
    std::u16string name;
    for (uint32_t i = 0; i < kMaxNameUnits; ++i) {
        // Units are read one at a time, so nothing past the terminator is read.
        uint32_t at = address + 2 * i;
        uint8_t unit[2];
        if (!FitsAddressSpace(at, 2) || !memory.Read(at, unit, 2)) return std::nullopt;
        char16_t c = static_cast<char16_t>(le::Get16(unit));
        if (c == 0) {
            // An empty name is refused here, just as the store would refuse it.
            if (name.empty()) return std::nullopt;
            return name;
        }
        name.push_back(c);
    }
    return std::nullopt;
}

bool WriteLe32(uint32_t address, uint32_t value, FirmwareMemory& memory) {
    uint8_t bytes[4];
    le::Put32(bytes, value);
    return memory.Write(address, bytes, 4);
}

} // namespace

SmiVariableHandler::SmiVariableHandler(NvramStore& store, const SmiConfig& config)
    : store_(store), setStatus_(config.setStatus), getStatus_(config.getStatus) {}

void SmiVariableHandler::OnCommandWrite(uint8_t value, const platform::SmiRegisters& registers,
                                        FirmwareMemory& memory) {
    // Any other command value leaves memory unchanged.
    if (value != kVariableCommand) return;
    uint8_t function = static_cast<uint8_t>(registers.eax >> 8);
    uint8_t status = Serve(function, registers.ebx, memory);
    // Bits 8-15 of Status; without a writable status field the caller keeps
    // its command word, which reads as a failure.
    if (FitsAddressSpace(registers.esi, 2)) memory.Write(registers.esi + 1, &status, 1);
}

uint8_t SmiVariableHandler::Serve(uint8_t function, uint32_t blockAddress, FirmwareMemory& memory) {
    // An unknown function is refused without consuming an injected answer.
    if (function != kGetFunction && function != kSetFunction) return variable_status::kInvalidParameter;
    // A board's injected answers come first; 0 in the list means normal service.
    std::vector<uint8_t>& injected = function == kSetFunction ? setStatus_ : getStatus_;
    size_t& seen = function == kSetFunction ? setsSeen_ : getsSeen_;
    // Each get or set consumes one entry of its own list. With setStatus {0, kDeviceError}, the
    // first set is served normally, the second fails without touching memory or the store, and
    // later sets are served normally.
    if (seen < injected.size()) {
        uint8_t code = injected[seen++];
        if (code != variable_status::kSuccess) return code;
    }

    std::array<uint8_t, kVariableCallBlockSize> block;
    if (!FitsAddressSpace(blockAddress, kVariableCallBlockSize) ||
        !memory.Read(blockAddress, block.data(), kVariableCallBlockSize)) {
        return variable_status::kInvalidParameter;
    }
    std::optional<std::u16string> name = ReadName(le::Get32(&block[kNameAddressOffset]), memory);
    if (!name) return variable_status::kInvalidParameter;
    // The name is read before dispatch, so both functions refuse a block without a valid name.
    return function == kGetFunction ? Get(block.data(), blockAddress, *name, memory) : Set(block.data(), *name, memory);
}

uint8_t SmiVariableHandler::Get(const uint8_t* block, uint32_t blockAddress, const std::u16string& name,
                                FirmwareMemory& memory) {
    host::Guid guid;
    std::copy_n(block + kGuidOffset, guid.size(), guid.begin());
    // The GUID is matched byte for byte, exactly as it lies in the block.
    const NvramVariable* variable = store_.Find(name, guid);
    if (variable == nullptr) return variable_status::kNotFound;

    uint32_t size = static_cast<uint32_t>(variable->data.size());
    // The caller's buffer is too small: DataSize is set to the needed size and no data is written.
    // A 40-byte variable with DataSize 16 leaves DataSize at 40.
    if (size > le::Get32(block + kDataSizeOffset)) {
        if (!WriteLe32(blockAddress + kDataSizeOffset, size, memory)) return variable_status::kInvalidParameter;
        return variable_status::kBufferTooSmall;
    }
    uint32_t dataAddress = le::Get32(block + kDataAddressOffset);
    // A variable with no data writes no bytes, and its data address goes unchecked.
    if (size > 0 && (!FitsAddressSpace(dataAddress, size) || !memory.Write(dataAddress, variable->data.data(), size))) {
        return variable_status::kInvalidParameter;
    }
    // Attributes and size are written after the data. DataSize becomes the actual size, so a
    // 64-byte buffer holding 40 bytes reads back as 40.
    if (!WriteLe32(blockAddress + kAttributesOffset, variable->attributes, memory) ||
        !WriteLe32(blockAddress + kDataSizeOffset, size, memory)) {
        return variable_status::kInvalidParameter;
    }
    return variable_status::kSuccess;
}

uint8_t SmiVariableHandler::Set(const uint8_t* block, const std::u16string& name, FirmwareMemory& memory) {
    host::Guid guid;
    std::copy_n(block + kGuidOffset, guid.size(), guid.begin());
    uint32_t attributes = le::Get32(block + kAttributesOffset);
    uint32_t size = le::Get32(block + kDataSizeOffset);
    uint8_t status;
    // A DataSize of 0 deletes whatever the attributes are, answering kNotFound for a variable that
    // does not exist.
    if (size == 0) {
        status = store_.Delete(name, guid);
    } else {
        // Runtime access needs boot-service access, as in UEFI.
        if ((attributes & kAttributeRuntime) != 0 && (attributes & kAttributeBootService) == 0) {
            return variable_status::kInvalidParameter;
        }
        // The size is checked before it sizes a buffer.
        if (size > store_.Capacity()) return variable_status::kOutOfResources;
        uint32_t dataAddress = le::Get32(block + kDataAddressOffset);
        std::vector<uint8_t> data(size);
        if (!FitsAddressSpace(dataAddress, size) || !memory.Read(dataAddress, data.data(), size)) {
            return variable_status::kInvalidParameter;
        }
        status = store_.Set(name, guid, attributes, std::move(data));
    }
    // Only successful calls are recorded; deletes are recorded with size 0.
    if (status == variable_status::kSuccess) sets_.push_back({name, guid, attributes, size});
    return status;
}

} // namespace sim
