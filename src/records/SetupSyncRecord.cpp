/*
 * Reads the index variable into Image once, at construction. ProfileName walks the names in Image,
 * never past its end. ReadProfile fetches the variable named by a slot's name. For a new name,
 * WriteProfile writes that name's variable, removes the slot's old variable and rebuilds the list
 * through SetProfileName, which gathers the names in Names. Image then goes back to the index
 * variable.
 */
#include "records/SetupSyncRecord.h"

#include <cstring>

#include "base/LittleEndian.h"

namespace {

// A slot index as the list compares it: unsigned, so a negative index is
// never below the count.
uint32_t ListIndex(int16_t index) { return static_cast<uint32_t>(static_cast<int32_t>(index)); }

} // namespace

SetupSyncRecord::SetupSyncRecord() {
    uint32_t size = kIndexReadSize;
    // Only 1024 bytes are offered, so the rest of Image keeps its zero initial bytes. A failed
    // read leaves Loaded 0 and Image cleared.
    Loaded = GetVariable(kIndexVariable, SetupGuid, size, Image) ? 1 : 0;
    if (Loaded == 0) std::memset(Image, 0, sizeof(Image));
    for (uint16_t& present : Present) present = 1;
}

uint32_t SetupSyncRecord::NameCount() const { return le::Get32(Image + kNameCountOffset); }

uint32_t SetupSyncRecord::ListSize() const { return le::Get32(Image + kListSizeOffset); }

uint32_t SetupSyncRecord::ListedNames() const {
    uint32_t count = NameCount();
    // A NameCount of 7 gives 3; a NameCount of 2 gives 2.
    return count < static_cast<uint32_t>(kSlots) ? count : static_cast<uint32_t>(kSlots);
}

int16_t SetupSyncRecord::UnitsRoom(uint32_t offset) {
    // Offset 2060 leaves room for 2 units; offsets from 2064 on leave none.
    return offset >= kImageBytes ? 0 : static_cast<int16_t>((kImageBytes - offset) / 2);
}

uint32_t SetupSyncRecord::NameOffset(uint32_t i) const {
    uint32_t offset = kHeaderBytes;
    // Each step skips the name's units and one terminating unit, two bytes each, so a 2-unit name
    // moves the offset 6 bytes. The walk stops once the offset reaches the end of Image.
    for (uint32_t k = 0; k < i && offset < kImageBytes; ++k) {
        int16_t units = WideString::UnitLength(Image + offset, UnitsRoom(offset));
        offset += (static_cast<uint32_t>(units) + 1) * 2;
    }
    return offset;
}

WideString SetupSyncRecord::ProfileName(int16_t index) {
    if (Loaded == 0 || ListIndex(index) >= ListedNames()) {
        // A slot past the list is marked absent in Present when IsSlot accepts the index.
        if (IsSlot(index)) Present[index] = 0;
        return WideString("Empty");
    }
    uint32_t offset = NameOffset(ListIndex(index));
    // A name that would start past Image gives the empty name, not "Empty".
    if (offset >= kImageBytes) return WideString("");
    return WideString(Image + offset, UnitsRoom(offset));
}

bool SetupSyncRecord::ReadProfile(int16_t index, uint8_t* buffer, uint16_t& size) {
    // Reads the profile's data into the caller's buffer, offering kProfileReadSize bytes.
    if (Loaded == 0 || ListIndex(index) >= ListedNames() || buffer == nullptr) return false;
    WideString name = ProfileName(index);
    uint32_t got = kProfileReadSize;
    if (!GetVariable(name.Narrow(), SetupGuid, got, buffer)) return false;
    size = static_cast<uint16_t>(got);
    return true;
}

int16_t SetupSyncRecord::WriteProfile(int16_t index, const uint8_t* block, uint16_t dataSize) {
    if (block == nullptr) return kWriteFailed;
    String nameText = BlockName(block);
    WideString name(nameText.Text());
    const uint8_t* data = block + kBlockNameBytes;
    uint32_t size = dataSize;

    // A name already listed: only its data is written, whatever the slot.
    uint32_t listed = ListedNames();
    // A listed name is matched before any slot change, so its data is rewritten and the index
    // variable stays as it is.
    for (uint32_t j = 0; j < listed; ++j) {
        if (ProfileName(static_cast<int16_t>(j)).Equals(name)) {
            return SetVariable(nameText.Text(), SetupGuid, size, data) ? kWriteDone : kWriteFailed;
        }
    }
    // The profile that held the slot gives way: its variable is removed.
    WideString old = ProfileName(index);
    // Steps run in order: remove the old variable, write the new data, rebuild the list, write the
    // index. A failure returns at once and leaves the earlier steps done.
    if (old.NotEquals(name) && !SetVariable(old.Narrow(), SetupGuid, 0, nullptr)) return kWriteFailed;
    if (!SetVariable(nameText.Text(), SetupGuid, size, data)) return kWriteFailed;
    uint32_t listSize = 0;
    if (!SetProfileName(index, name, listSize)) return kWriteFailed;
    // listSize covers the header, the names and 8 zero bytes from the start of Image.
    return SetVariable(kIndexVariable, SetupGuid, listSize, Image) ? kWriteDone : kWriteFailed;
}

bool SetupSyncRecord::SetProfileName(int16_t index, const WideString& name, uint32_t& size) {
    uint32_t listed = ListedNames();
    uint32_t total = kListSizeBase;
    // Only names within ListedNames are gathered, so a slot past the list adds nothing.
    for (uint32_t j = 0; j < listed; ++j) {
        WideString current = j == ListIndex(index) ? WideString(name) : ProfileName(static_cast<int16_t>(j));
        // An unset name is written as the empty name.
        if (current.ByteSize() < 2) {
            Names[j].AssignText("");
        } else {
            Names[j].Assign(current);
        }
        total += static_cast<uint32_t>(Names[j].ByteSize());
    }
    // Checked before Image is touched, so a false return leaves Image as it was.
    if (kHeaderBytes + total > kImageBytes) return false;

    // The names were all copied into Names above, so clearing and rewriting Image now cannot
    // change them; the size check keeps the cleared span inside Image.
    std::memset(Image + kHeaderBytes, 0, total);
    uint32_t offset = kHeaderBytes;
    for (uint32_t j = 0; j < listed; ++j) {
        uint32_t bytes = static_cast<uint32_t>(Names[j].ByteSize());
        std::memcpy(Image + offset, Names[j].Units(), bytes);
        offset += bytes;
    }
    le::Put32(Image + kNameCountOffset, static_cast<uint32_t>(kSlots));
    le::Put32(Image + kListSizeOffset, total);
    size = total;
    return true;
}
