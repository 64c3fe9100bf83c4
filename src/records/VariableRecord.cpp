/*
 * Implements the parts shared by the profile layouts: the two owner GUIDs, the version read, the
 * slot flag test and Export. Export gets a slot's profile through the layout's own ReadProfile and
 * packs it with the firmware texts into the fixed block. GetVariable and SetVariable forward to
 * the program-wide TheVariables with the fixed attribute values and fail when it is absent.
 * BlockChecksum is chosen so that the 8-bit sum of the whole block, checksum included, is zero.
 */
#include "records/VariableRecord.h"

#include <cstring>
#include <memory>
#include <new>

#include "base/LittleEndian.h"
#include "firmware/FirmwareInfo.h"
#include "firmware/VariableServices.h"

const uint8_t VariableRecord::SetupGuid[16] = {0x43, 0xD6, 0x87, 0xEC, 0xA4, 0xEB, 0xB5, 0x4B,
                                               0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9};
const uint8_t VariableRecord::UserDefaultGuid[16] = {0x13, 0x29, 0x13, 0x8F, 0x07, 0x69, 0x92, 0x41,
                                                     0xA2, 0x27, 0x6C, 0xBC, 0xD7, 0xA5, 0x0E, 0x6C};

namespace {

// A text into a zeroed field: cut to the field, no terminator when it fills it.
void PutText(uint8_t* field, uint16_t fieldBytes, const char* text) {
    // A null text leaves the field as the caller zeroed it.
    if (text == nullptr) return;
    for (uint16_t i = 0; i < fieldBytes && text[i] != '\0'; ++i) field[i] = static_cast<uint8_t>(text[i]);
}

} // namespace

uint16_t VariableRecord::ReadVersion() {
    // Reset first so that a failed read reports 0 rather than an older value.
    ProfileVersion = 0;
    uint8_t version = 0;
    uint32_t size = 1;
    if (GetVariable(kVersionVariable, SetupGuid, size, &version)) ProfileVersion = version;
    return ProfileVersion;
}

bool VariableRecord::IsSlotEmpty(int16_t index) const { return !(IsSlot(index) && Present[index] == 1); }

bool VariableRecord::Export(const String& name, int16_t index, uint8_t* buffer, uint32_t& size) {
    if (buffer == nullptr) return false;
    // Zeroing first leaves every unfilled field zero, the checksum byte included, which the
    // checksum step below depends on.
    std::memset(buffer, 0, kExportBytes);
    // The read may bring up to kProfileReadSize bytes, more than the block's
    // data room, so it lands in a scratch buffer first.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[kProfileReadSize]());
    if (!data) return false;
    uint16_t dataSize = 0;
    // Dispatches to the layout's own ReadProfile; in the user default layout this also sets the
    // slot's flag.
    if (!ReadProfile(index, data.get(), dataSize)) return false;
    // Data of up to 2048 bytes fits between offset 80 and the block's end at 2128.
    if (dataSize > kExportDataBytes) return false;
    std::memcpy(buffer + kExportDataOffset, data.get(), dataSize);

    PutText(buffer + kExportNameOffset, kExportNameBytes, name.Text());
    // Without firmware info, the model, version and date fields stay zero.
    if (TheFirmwareInfo != nullptr) {
        PutText(buffer + kExportModelOffset, kExportModelBytes, TheFirmwareInfo->ModelText.Text());
        PutText(buffer + kExportVersionOffset, kExportVersionBytes, TheFirmwareInfo->VersionText.Text());
        PutText(buffer + kExportDateOffset, kExportDateBytes, TheFirmwareInfo->DateText.Text());
    }
    // Only the low byte of ProfileVersion is stored; ReadVersion fills it from a single byte.
    buffer[kExportProfileVersionOffset] = static_cast<uint8_t>(ProfileVersion);
    // Two bytes at offsets 58 and 59, low byte first.
    le::Put16(buffer + kExportDataSizeOffset, dataSize);
    // Summed while the checksum byte is still zero: bytes that sum to 0x1F3 have the low byte
    // 0xF3, so the checksum is 0x0D and the whole block then sums to 0 modulo 256.
    buffer[kExportChecksumOffset] = BlockChecksum(buffer, kExportBytes);
    size = kExportBytes;
    return true;
}

uint8_t VariableRecord::BlockChecksum(const uint8_t* bytes, uint16_t count) {
    uint8_t sum = 0;
    if (bytes == nullptr) return 0;
    for (uint16_t i = 0; i < count; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    return static_cast<uint8_t>(0 - sum);
}

bool VariableRecord::GetVariable(const char* name, const uint8_t guid[16], uint32_t& size, void* data) {
    if (TheVariables == nullptr) return false;
    // A local copy, so the fixed constant is never the one the service fills in.
    uint32_t attributes = kReadAttributes;
    return TheVariables->GetVariable(name, guid, &attributes, size, data);
}

bool VariableRecord::SetVariable(const char* name, const uint8_t guid[16], uint32_t size, const void* data) {
    if (TheVariables == nullptr) return false;
    return TheVariables->SetVariable(name, guid, kWriteAttributes, size, data);
}

String VariableRecord::BlockName(const uint8_t* block) {
    // The String's declared length is always 16; its text stops earlier at a zero byte within the
    // field.
    return String(reinterpret_cast<const char*>(block), static_cast<int16_t>(kBlockNameBytes));
}
