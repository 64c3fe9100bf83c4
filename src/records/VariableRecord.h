#pragma once
// The common base of the user profile layouts kept in firmware variables:
// the profile operations both layouts provide, in a fixed order, the profile
// layout version, the per-slot presence flags and the export of a profile
// as a self-describing, checksummed block.
//
// Every variable access goes through the program-wide VariableServices;
// the export also reads the program-wide FirmwareInfo.
#include <cstdint>

#include "text/String.h"
#include "text/WideString.h"

class VariableRecord {
public:
    static constexpr int16_t kSlots = 3;
    // WriteProfile results.
    static constexpr int16_t kWriteDone = 10;
    static constexpr int16_t kWriteFailed = -1;
    // The bytes a profile read offers the variable service.
    static constexpr uint32_t kProfileReadSize = 2128;
    // Write block: the 8-bit profile name in a 16-byte field, then the data.
    static constexpr uint16_t kBlockNameBytes = 16;

    // Export block, 2128 bytes, little-endian.
    static constexpr uint16_t kExportBytes = 2128;
    static constexpr uint16_t kExportModelOffset = 0;
    static constexpr uint16_t kExportModelBytes = 32;
    static constexpr uint16_t kExportVersionOffset = 32;
    static constexpr uint16_t kExportVersionBytes = 8;
    static constexpr uint16_t kExportDateOffset = 40;
    static constexpr uint16_t kExportDateBytes = 16;
    static constexpr uint16_t kExportProfileVersionOffset = 56;
    static constexpr uint16_t kExportChecksumOffset = 57;
    static constexpr uint16_t kExportDataSizeOffset = 58;
    static constexpr uint16_t kExportNameOffset = 64;
    static constexpr uint16_t kExportNameBytes = 16;
    static constexpr uint16_t kExportDataOffset = 80;
    static constexpr uint16_t kExportDataBytes = 2048;

    // Owner of "NOX_USER_DEF_VER" and of the setup synchronisation layout:
    // EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9.
    static const uint8_t SetupGuid[16];
    // Owner of the user default layout: 8F132913-6907-4192-A227-6CBCD7A50E6C.
    static const uint8_t UserDefaultGuid[16];
    static constexpr const char* kVersionVariable = "NOX_USER_DEF_VER";
    // Reads pass 0 (the service fills in the variable's attributes); writes
    // pass non-volatile, boot-service and runtime access.
    static constexpr uint32_t kReadAttributes = 0;
    static constexpr uint32_t kWriteAttributes = 7;

    VariableRecord() = default;
    VariableRecord(const VariableRecord&) = delete;
    VariableRecord& operator=(const VariableRecord&) = delete;

    // Reads the profile of the slot into buffer (at least kProfileReadSize
    // bytes); size gets the number of bytes read.
    virtual bool ReadProfile(int16_t index, uint8_t* buffer, uint16_t& size) = 0;
    // Writes the profile of a write block (name field, then dataSize bytes);
    // kWriteDone or kWriteFailed.
    virtual int16_t WriteProfile(int16_t index, const uint8_t* block, uint16_t dataSize) = 0;
    // The slot's profile name, or "Empty".
    virtual WideString ProfileName(int16_t index) = 0;
    virtual bool SetProfileName(int16_t index, const WideString& name, uint32_t& size) = 0;
    virtual ~VariableRecord() = default;

    // Reads the one-byte "NOX_USER_DEF_VER" into ProfileVersion (0 when it
    // cannot be read) and gives it.
    uint16_t ReadVersion();
    // True unless the index is 0, 1 or 2 and that slot's flag is 1.
    bool IsSlotEmpty(int16_t index) const;
    // Builds the export block of the slot's profile in buffer (kExportBytes
    // bytes). False, with the buffer zeroed, when the profile cannot be
    // read or is longer than the block's kExportDataBytes of data room.
    bool Export(const String& name, int16_t index, uint8_t* buffer, uint32_t& size);
    // 0 minus the 8-bit sum of the bytes.
    static uint8_t BlockChecksum(const uint8_t* bytes, uint16_t count);

    uint16_t ProfileVersion = 0;
    uint16_t Present[kSlots] = {0, 0, 0};

protected:
    // The program-wide variable service; false without one.
    static bool GetVariable(const char* name, const uint8_t guid[16], uint32_t& size, void* data);
    static bool SetVariable(const char* name, const uint8_t guid[16], uint32_t size, const void* data);
    // The 8-bit name at the start of a write block, at most its 16 bytes.
    static String BlockName(const uint8_t* block);
    static bool IsSlot(int16_t index) { return index >= 0 && index < kSlots; }
};
