#pragma once
// Firmware (UEFI) variables read and written through the firmware's
// system-management-mode handler: a 40-byte parameter block, the variable's
// UCS-2 name and its data are placed in firmware-visible low memory, and
// the command byte EFh is written to the SMI command port with the block's
// address in EBX. The port is taken from the FACP at creation; without an
// RSDP or a FACP there is no port and every call fails without touching
// any port. When the platform installs another variable transport, the
// tables are not read and each call goes to that transport instead.
#include <cstdint>

namespace platform {
class Variables;
}

class VariableServices {
public:
    // Command words: AL = EFh, AH = 01h (get) or 03h (set).
    static constexpr uint16_t kGetCommand = 0x01EF;
    static constexpr uint16_t kSetCommand = 0x03EF;
    // The status code after which a set is made once more.
    static constexpr uint8_t kRetryCode = 0x87;

    // The parameter block, little-endian.
    static constexpr uint32_t kBlockLength = 40;
    static constexpr uint32_t kGuidOffset = 0;
    static constexpr uint32_t kNameAddressOffset = 16;
    static constexpr uint32_t kAttributesOffset = 20;
    static constexpr uint32_t kDataSizeOffset = 24;
    static constexpr uint32_t kDataAddressOffset = 28;
    static constexpr uint32_t kStatusOffset = 32;
    static constexpr uint32_t kBlockAddressOffset = 36;

    // Reads the ACPI tables for the SMI command port (FACP offset 48).
    VariableServices();

    // Reads the variable into data, which holds dataSize bytes. On success
    // dataSize becomes the variable's size and *attributes (when given) its
    // attributes; on failure both are left as they were.
    bool GetVariable(const char* name, const uint8_t guid[16], uint32_t* attributes, uint32_t& dataSize, void* data);
    // Writes dataSize bytes of data. A set answered with code 87h is made
    // once more and that second answer decides.
    bool SetVariable(const char* name, const uint8_t guid[16], uint32_t attributes, uint32_t dataSize,
                     const void* data);
    // As SetVariable with the name already in UCS-2 (ended by 0000h).
    bool SetVariableWide(const uint8_t* name, const uint8_t guid[16], uint32_t attributes, uint32_t dataSize,
                         const void* data);

    uint16_t AccessMode = 0;
    uint16_t SmiCommandPort = 0;
    // 1 when the FACP gave the port.
    uint8_t PortFound = 0;

private:
    struct Request {
        uint16_t command;
        const uint8_t* guid;
        const uint8_t* nameUnits; // UCS-2, terminator included
        uint32_t nameBytes;
        uint32_t* attributes; // may be null
        uint32_t* dataSize;
        const void* dataIn; // set
        void* dataOut;      // get
    };

    // One SMI. On a failure answered by the firmware, request.command
    // receives the status AND FF00h.
    bool Call(Request& request);
    bool CallTransport(Request& request, platform::Variables& transport);
    bool SetWithRetry(Request& request);
};

// The firmware variables; created by the main flow, released by its cleanup.
extern VariableServices* TheVariables;
