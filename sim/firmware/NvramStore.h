#pragma once
// The firmware's variable store. It holds names and data up to a capacity,
// and keeps its content in a folder laid out as Linux's efivarfs: one file
// per variable named "Name-guid" (GUID in lower case) holding the 4-byte
// little-endian attributes followed by the data.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/firmware/FirmwareConfig.h"

namespace sim {

constexpr uint32_t kAttributeNonVolatile = 0x1;
constexpr uint32_t kAttributeBootService = 0x2;
constexpr uint32_t kAttributeRuntime = 0x4;

class NvramStore {
public:
    explicit NvramStore(uint32_t capacity);
    // A store holding the board's variables.
    explicit NvramStore(const NvramConfig& config);

    const NvramVariable* Find(const std::u16string& name, const Guid& guid) const;
    // Creates or replaces; kOutOfResources when the store would exceed its
    // capacity, kInvalidParameter for a name no file could carry (empty, '/',
    // surrogate halves). Status codes of VariableStatus.h.
    uint8_t Set(const std::u16string& name, const Guid& guid, uint32_t attributes, std::vector<uint8_t> data);
    // kNotFound when there is no such variable.
    uint8_t Delete(const std::u16string& name, const Guid& guid);

    // Variables in the order they were first created.
    const std::vector<NvramVariable>& Variables() const { return variables_; }
    uint32_t Capacity() const { return capacity_; }
    // Bytes in use: each name with its terminator as UCS-2, plus the data.
    uint64_t Used() const;

    // Replaces the content with the folder's variables. Files whose names are
    // not "Name-guid" are left alone. Error text (naming the file) on failure.
    std::optional<std::string> LoadFolder(const std::filesystem::path& folder);
    // Writes every non-volatile variable to the folder (created when missing)
    // and removes the variable files of variables that no longer exist.
    std::optional<std::string> SaveFolder(const std::filesystem::path& folder) const;

    // The file name of a variable: UTF-8 name, '-', lower-case GUID.
    static std::string FileName(const std::u16string& name, const Guid& guid);

private:
    static uint64_t Footprint(const std::u16string& name, size_t dataSize);
    std::vector<NvramVariable>::iterator Locate(const std::u16string& name, const Guid& guid);

    uint32_t capacity_;
    std::vector<NvramVariable> variables_;
};

} // namespace sim
