/*
 * Implements the three-slot user default layout on top of VariableRecord's variable access. The
 * constructor builds each slot's two variable names and reads the slot's name once into Names,
 * setting Present from whether the read succeeded. ProfileName later sets Present again from the
 * cached name, and ReadProfile and WriteProfile both call it, so the flags follow Names.
 * WriteProfile first looks for a slot already bearing the block's name and only then writes the
 * requested slot's name and data.
 */
#include "records/UserDefaultProfiles.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

const char* const kNameVariables[] = {"NOX_USER_DEF_NAME00", "NOX_USER_DEF_NAME01", "NOX_USER_DEF_NAME02"};
const char* const kDataVariables[] = {"NOX_USER_DEF00", "NOX_USER_DEF01", "NOX_USER_DEF02"};

} // namespace

UserDefaultProfiles::UserDefaultProfiles() {
    // One buffer serves all three name reads; if it cannot be allocated, every slot is read as
    // empty.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kNameReadSize]);
    for (int16_t i = 0; i < kSlots; ++i) {
        NameVars[i] = String(String::kScratch);
        NameVars[i].Assign(kNameVariables[i]);
        DataVars[i] = String(String::kScratch);
        DataVars[i].Assign(kDataVariables[i]);

        bool read = false;
        if (buffer) {
            // Cleared before each read so that bytes from an earlier, longer name cannot trail a
            // shorter one.
            std::memset(buffer.get(), 0, kNameReadSize);
            uint32_t size = kNameReadSize;
            read = GetVariable(NameVars[i].Text(), UserDefaultGuid, size, buffer.get());
        }
        if (read) {
            // The name ends at its terminator or at the end of the buffer.
            Names[i].AssignUnits(buffer.get(), static_cast<int16_t>(kNameReadSize / 2));
            Present[i] = 1;
        } else {
            Names[i].AssignText("");
            Present[i] = 0;
        }
    }
}

WideString UserDefaultProfiles::ProfileName(int16_t index) {
    if (!IsSlot(index)) return WideString("Empty");
    // A name that reads as empty counts as not present, even when its variable exists.
    if (Names[index].NotEquals(WideString(""))) {
        Present[index] = 1;
        return WideString(Names[index]);
    }
    Present[index] = 0;
    return WideString("Empty");
}

bool UserDefaultProfiles::ReadProfile(int16_t index, uint8_t* buffer, uint16_t& size) {
    if (!IsSlot(index) || buffer == nullptr) return false;
    // Called only for its effect on the slot's Present flag.
    ProfileName(index);
    // got starts at kProfileReadSize, 2128, the room the caller must provide; on success it holds
    // the bytes read, cut to 16 bits for size.
    uint32_t got = kProfileReadSize;
    if (!GetVariable(DataVars[index].Text(), UserDefaultGuid, got, buffer)) return false;
    size = static_cast<uint16_t>(got);
    return true;
}

int16_t UserDefaultProfiles::WriteProfile(int16_t index, const uint8_t* block, uint16_t dataSize) {
    if (block == nullptr) return kWriteFailed;
    // The name is the block's first 16 bytes, and the data follows them.
    String nameText = BlockName(block);
    WideString name(nameText.Text());
    const uint8_t* data = block + kBlockNameBytes;
    uint32_t size = dataSize;

    // A name some slot already bears: only that slot's data is written.
    for (int16_t j = 0; j < kSlots; ++j) {
        // The search runs over every slot whatever index is, so a matching slot takes the data
        // even when index is out of range; each ProfileName call also sets that slot's flag.
        if (ProfileName(j).Equals(name)) {
            return SetVariable(DataVars[j].Text(), UserDefaultGuid, size, data) ? kWriteDone : kWriteFailed;
        }
    }
    if (!IsSlot(index)) return kWriteFailed;

    uint8_t nameBytes[kNameVariableBytes] = {};
    // Two bytes per UCS-2 unit: a 25-unit name gives 50 bytes, cut to 40, so 20 units are kept.
    uint32_t unitBytes = name.Length() > 0 ? static_cast<uint32_t>(name.Length()) * 2 : 0;
    std::memcpy(nameBytes, name.Units(), unitBytes < kNameVariableBytes ? unitBytes : kNameVariableBytes);
    // The name is written at its full 40 zero-padded bytes before the data; if the data write then
    // fails, the new name stays written.
    if (!SetVariable(NameVars[index].Text(), UserDefaultGuid, kNameVariableBytes, nameBytes)) return kWriteFailed;
    if (!SetVariable(DataVars[index].Text(), UserDefaultGuid, size, data)) return kWriteFailed;
    return kWriteDone;
}

bool UserDefaultProfiles::SetProfileName(int16_t, const WideString&, uint32_t&) { return false; }
