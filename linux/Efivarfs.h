#pragma once
// Firmware variables through efivarfs: one file per variable named
// "Name-guid" (name in UTF-8, GUID in lower case) holding the 4 attribute
// bytes and the data. A get reads the file; a set writes attributes and
// data in one write, after clearing the immutable flag efivarfs puts on an
// existing file; a set of no data deletes the file. On a UEFI-booted board
// the kernel hands these to the firmware's runtime services, so the request
// reaches the same NVRAM as through the SMI.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Variables.h"

namespace linuxpc {

class Efivarfs : public platform::Variables {
public:
    // Status codes, as the firmware's handler gives them.
    static constexpr uint8_t kInvalidParameter = 0x02;
    static constexpr uint8_t kBufferTooSmall = 0x05;
    static constexpr uint8_t kDeviceError = 0x07;
    static constexpr uint8_t kWriteProtected = 0x08;
    static constexpr uint8_t kOutOfResources = 0x09;
    static constexpr uint8_t kNotFound = 0x0E;
    // Largest variable read (attributes and data).
    static constexpr uint32_t kMaxFileBytes = 1024 * 1024;

    // A variable set (not deleted) with success, for the run's report.
    struct Written {
        std::string name; // in UTF-8
        std::string guid; // lower case
        uint32_t attributes = 0;
        uint32_t size = 0;
    };

    explicit Efivarfs(std::string folder) : folder_(std::move(folder)) {}

    uint8_t Get(const uint8_t* name, uint32_t nameBytes, const uint8_t guid[16], uint32_t& attributes,
                uint32_t& dataSize, uint8_t* data) override;
    uint8_t Set(const uint8_t* name, uint32_t nameBytes, const uint8_t guid[16], uint32_t attributes, uint32_t dataSize,
                const uint8_t* data) override;

    // The file of a variable; empty when the name is not UCS-2 ended by 0000h.
    std::string FilePath(const uint8_t* name, uint32_t nameBytes, const uint8_t guid[16]) const;
    const std::string& Folder() const { return folder_; }
    const std::vector<Written>& Writes() const { return writes_; }

private:
    std::string folder_;
    std::vector<Written> writes_;
};

} // namespace linuxpc
