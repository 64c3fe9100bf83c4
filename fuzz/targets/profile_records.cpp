// The profile records over arbitrary variable contents on the demo board:
// the input fills the profile version, the setup index, the user default
// name and data variables and a few profile data variables, then names a
// write. Names never run past what was read (Image, the name buffers); an
// export is a whole block whose bytes sum to zero; a write that the setup
// layout reports done leaves an index of three names, each ended inside
// the size written, that a fresh record reads back with the new name in
// its slot.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/Create.h"
#include "records/ProfileStore.h"
#include "records/SetupSyncRecord.h"
#include "records/UserDefaultProfiles.h"
#include "records/VariableRecord.h"
#include "support/FuzzSupport.h"
#include "support/SimulatedBoard.h"

namespace {

// Built once per process, since the static in the entry function lives across inputs; after
// installing firmware and program objects it keeps a copy of the board's store, which each input
// copies back before it runs.
struct Rig {
    Rig() : board(sim::Board()) {
        board.InstallFirmware();
        board.CreateProgramObjects();
        initial = board.store;
    }
    SimulatedBoard board;
    // Constructed with capacity 0 only so the member exists before the constructor body copies the
    // board's store over it.
    sim::NvramStore initial{0};
};

// Copies exactly guid.size() bytes, so the caller must point at that many.
host::Guid GuidOf(const uint8_t* bytes) {
    host::Guid guid;
    std::copy_n(bytes, guid.size(), guid.begin());
    return guid;
}

// Widens each byte to one UTF-16 unit through unsigned char, so a byte such as E9h becomes U+00E9
// rather than a sign-extended value.
std::u16string Wide(const char* text) {
    std::u16string out;
    for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<unsigned char>(*p));
    return out;
}

// Empty data sets nothing, so an input that has run out leaves the restored variable as it was;
// every variable set here gets attributes 7.
void Put(sim::NvramStore& store, const char* name, const uint8_t* guid, const std::vector<uint8_t>& data) {
    if (!data.empty()) store.Set(Wide(name), GuidOf(guid), 7, data);
}

// Units of a UCS-2 name at offset, ended inside limit; -1 when it runs on.
int NameUnits(const std::vector<uint8_t>& bytes, size_t offset, size_t limit) {
    // Reads whole two-byte units only (at + 1 < limit), so an odd last byte is never read. For
    // example, 'A',0,'B',0,0,0 from offset 0 stops at 4 and gives 2 units.
    for (size_t at = offset; at + 1 < limit; at += 2) {
        if (bytes[at] == 0 && bytes[at + 1] == 0) return static_cast<int>((at - offset) / 2);
    }
    return -1;
}

// A name's byte size counts its terminator: 5 units must report 12 bytes.
void CheckName(WideString name, int16_t most, const char* what) {
    FUZZ_CHECK(name.Length() >= 0 && name.Length() <= most, what);
    FUZZ_CHECK(name.ByteSize() == (name.Length() + 1) * 2, what);
    const char* narrow = name.Narrow();
    FUZZ_CHECK(narrow != nullptr && static_cast<int>(std::strlen(narrow)) <= name.Length(), what);
}

void Exercise(VariableRecord& record, FuzzInput& in, bool setupLayout, sim::NvramStore& store) {
    // Runs from one below the first slot to one past the last, so out-of-range indices go through
    // every reader too.
    for (int16_t i = -1; i <= VariableRecord::kSlots; ++i) {
        CheckName(record.ProfileName(i),
                  setupLayout ? static_cast<int16_t>(SetupSyncRecord::kImageBytes / 2)
                              : static_cast<int16_t>(UserDefaultProfiles::kNameReadSize / 2),
                  "a profile name within what was read");
        record.IsSlotEmpty(i);
        std::vector<uint8_t> buffer(VariableRecord::kProfileReadSize);
        uint16_t size = 0xBEEF;
        if (record.ReadProfile(i, buffer.data(), size)) {
            FUZZ_CHECK(size <= VariableRecord::kProfileReadSize, "a profile read within its buffer");
        }
        // Filled with CCh so a failed export passes only if the block is left as it was or wholly
        // zeroed; a partial write fails the check.
        std::vector<uint8_t> block(VariableRecord::kExportBytes, 0xCC);
        uint32_t exported = 0;
        if (record.Export(String("fuzz"), i, block.data(), exported)) {
            FUZZ_CHECK(exported == VariableRecord::kExportBytes, "an export is a whole block");
            uint8_t sum = 0;
            for (uint8_t b : block) sum = static_cast<uint8_t>(sum + b);
            FUZZ_CHECK(sum == 0, "an export's bytes sum to zero");
        } else {
            FUZZ_CHECK(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; }) ||
                           std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0xCC; }),
                       "a failed export leaves the block zeroed");
        }
    }

    // A write: slot, a 16-byte name field, then data.
    const int16_t slot = static_cast<int16_t>(static_cast<int8_t>(in.Byte()) % 5);
    std::vector<uint8_t> write = in.Bytes(VariableRecord::kBlockNameBytes);
    // Pads a short input with zeros so the data always starts right after the full name field.
    write.resize(VariableRecord::kBlockNameBytes, 0);
    const std::vector<uint8_t> data = in.Bytes(in.Word() % 2200);
    write.insert(write.end(), data.begin(), data.end());
    // The size passed counts the data only, not the name field before it.
    const int16_t result = record.WriteProfile(slot, write.data(), static_cast<uint16_t>(data.size()));
    FUZZ_CHECK(result == VariableRecord::kWriteDone || result == VariableRecord::kWriteFailed, "a write result");
    // The index checks below apply only to the setup layout and a successful write.
    if (!setupLayout || result != VariableRecord::kWriteDone) return;

    const sim::NvramVariable* index =
        store.Find(Wide(SetupSyncRecord::kIndexVariable), GuidOf(VariableRecord::SetupGuid));
    FUZZ_CHECK(index != nullptr, "the index is there after a write");
    const std::vector<uint8_t>& bytes = index->data;
    FUZZ_CHECK(bytes.size() >= SetupSyncRecord::kListSizeBase && bytes.size() <= SetupSyncRecord::kImageBytes,
               "the index size");
    // Little-endian read; the top byte is widened before its shift so a byte of 80h or more cannot
    // overflow int.
    const auto le32 = [&bytes](size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                     static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    // An index rewritten by this write (not only a listed profile's data).
    const SetupSyncRecord& setup = static_cast<const SetupSyncRecord&>(record);
    // Three names means this write rewrote the index; otherwise it may have changed only a listed
    // profile's data.
    if (setup.NameCount() != 3) return;
    FUZZ_CHECK(le32(0) == 3, "three names in the index");
    FUZZ_CHECK(le32(8) == bytes.size(), "the list size is the size written");
    size_t offset = SetupSyncRecord::kHeaderBytes;
    std::vector<size_t> offsets;
    for (int n = 0; n < 3; ++n) {
        const int units = NameUnits(bytes, offset, bytes.size());
        FUZZ_CHECK(units >= 0, "name " + std::to_string(n) + " ends inside the index");
        offsets.push_back(offset);
        // Moves past the name's units plus its terminator, two bytes each: 4 units advance the
        // offset by 10.
        offset += static_cast<size_t>(units + 1) * 2;
    }
    // A fresh record can only read back an index no larger than what it reads.
    if (bytes.size() <= SetupSyncRecord::kIndexReadSize) {
        // Constructing the record reads the index from the store just written, which is what the
        // checks below compare.
        SetupSyncRecord fresh;
        FUZZ_CHECK(fresh.Loaded == 1, "the index is read back");
        for (int16_t j = 0; j < 3; ++j) {
            const WideString stored(bytes.data() + offsets[static_cast<size_t>(j)]);
            FUZZ_CHECK(fresh.ProfileName(j).Equals(stored), "name " + std::to_string(j) + " read back as stored");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    sim::NvramStore& store = rig.board.store;
    // Restores the snapshot so writes from earlier inputs do not carry into this one.
    store = rig.initial;
    FuzzInput in(data, size);
    const uint8_t choice = in.Byte();

    Put(store, VariableRecord::kVersionVariable, VariableRecord::SetupGuid, in.Piece());
    std::vector<uint8_t> index = in.Bytes(in.Word() % 1100);
    Put(store, SetupSyncRecord::kIndexVariable, VariableRecord::SetupGuid, index);
    const char* const nameVariables[] = {"NOX_USER_DEF_NAME00", "NOX_USER_DEF_NAME01", "NOX_USER_DEF_NAME02"};
    const char* const dataVariables[] = {"NOX_USER_DEF00", "NOX_USER_DEF01", "NOX_USER_DEF02"};
    for (int i = 0; i < 3; ++i) {
        Put(store, nameVariables[i], VariableRecord::UserDefaultGuid, in.Piece());
        Put(store, dataVariables[i], VariableRecord::UserDefaultGuid, in.Bytes(in.Word() % 2300));
    }
    // Profile data variables named like the first names the index lists.
    if (index.size() > SetupSyncRecord::kHeaderBytes) {
        std::string name;
        // Takes the low byte of each unit until a zero low byte: 'P',0,'1',0,0,0 gives "P1". That
        // is the variable name Put then widens back.
        for (size_t at = SetupSyncRecord::kHeaderBytes; at + 1 < index.size() && index[at] != 0; at += 2) {
            name += static_cast<char>(index[at]);
        }
        if (!name.empty()) Put(store, name.c_str(), VariableRecord::SetupGuid, in.Bytes(in.Word() % 2300));
    }

    // Picks the object under test: the store, which chooses a layout from the profile version, or
    // one of the two records directly.
    switch (choice % 3) {
    case 0: {
        ProfileStore profiles;
        FUZZ_CHECK((profiles.Store() != nullptr), "a layout with the variable service");
        for (int16_t i = -1; i <= 3; ++i) CheckName(profiles.ProfileName(i), WideString::kMaxUnits, "a store name");
        if (profiles.Store() != nullptr) {
            // Any profile version other than the user-default one is judged by the setup layout's
            // name limit and index checks.
            Exercise(*profiles.Store(), in, profiles.ProfileVersion() != ProfileStore::kUserDefaultVersion, store);
        }
        break;
    }
    case 1: {
        SetupSyncRecord record;
        Exercise(record, in, true, store);
        break;
    }
    default: {
        UserDefaultProfiles record;
        Exercise(record, in, false, store);
        break;
    }
    }
    return 0;
}
