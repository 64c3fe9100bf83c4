/*
 * Checks a record that, as it is created, reads one index variable of at most 1024 bytes from the
 * test PC's NVRAM and takes up to three profile names from it. It then reads, writes and renames
 * the profile variables those names point to. The index image is a 16-byte header followed by
 * terminated UCS-2 names. The header holds NameCount, ListSize and two words the record passes
 * through as read. A rebuilt index is ListSize bytes long: the header, each name with its
 * terminator, then eight zero bytes. Each test builds its ProfileTestPc before the Record, because
 * creating the record already reads the index, and then inspects the calls and sets the PC logged.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ProfileTestPc.h"
#include "records/SetupSyncRecord.h"

namespace {

// An index image: NameCount, a word left alone, ListSize, another word left
// alone, then the names.
Bytes Index(uint32_t nameCount, const Bytes& names, uint32_t listSize = 0) {
    // Words 1 and 3 carry distinct marker values, so a rebuilt image shows whether the record kept
    // them as read.
    return Joined({Le32(nameCount), Le32(0x11223344), Le32(listSize), Le32(0x55667788), names});
}

// Ucs2 appends a terminator by default, so a one-letter name costs 4 bytes: A, B and C make 12
// bytes, and with the 16-byte header and 8 trailing zeros a ListSize of 36.
Bytes Names(std::initializer_list<const char*> names) {
    Bytes all;
    for (const char* name : names) {
        Bytes units = Ucs2(name);
        all.insert(all.end(), units.begin(), units.end());
    }
    return all;
}

// A null narrow form prints as "<unset>", so an unset name never compares equal to an empty name
// or a real one.
std::string Narrowed(WideString name) { return name.Narrow() != nullptr ? name.Narrow() : "<unset>"; }

// The test PC with an index listing 'A', 'B', 'C' and their data variables.
std::vector<sim::NvramVariable> ThreeProfiles() {
    // ListSize 36 is 16 header bytes plus 12 name bytes plus 8 zeros, the same size a rebuild of
    // these three names yields.
    return {Variable("EzUserSetupNVSync", kSetupGuid, Index(3, Names({"A", "B", "C"}), 36)),
            Variable("A", kSetupGuid, {0xA0, 0xA1}), Variable("B", kSetupGuid, {0xB0, 0xB1, 0xB2}),
            Variable("C", kSetupGuid, {0xC0})};
}

// Creating the record reads the index and the destructor destroys it at scope exit, so a Record
// must be declared after the ProfileTestPc it reads from.
struct Record {
    Record() : record(Create<SetupSyncRecord>()) {}
    ~Record() { Destroy(record); }
    SetupSyncRecord* operator->() { return record; }
    SetupSyncRecord* record;
};

TEST(SetupSyncRecord, ReadsTheIndexOnceAndNamesTheListedSlots) {
    ProfileTestPc pc(ThreeProfiles());
    Record r;
    // The index is read exactly once, as a 'G' call asking for 1024 bytes; none of the later
    // checks here adds a call.
    ASSERT_EQ(pc.calls.size(), 1u);
    EXPECT_EQ(pc.calls[0].function, 'G');
    EXPECT_EQ(pc.calls[0].name, "EzUserSetupNVSync");
    EXPECT_EQ(pc.calls[0].size, 1024u);
    EXPECT_EQ(r->Loaded, 1);
    EXPECT_EQ(r->NameCount(), 3u);

    EXPECT_EQ(Narrowed(r->ProfileName(0)), "A");
    EXPECT_EQ(Narrowed(r->ProfileName(1)), "B");
    EXPECT_EQ(Narrowed(r->ProfileName(2)), "C");
    // Beyond the list: "Empty", and no flag changes.
    EXPECT_EQ(Narrowed(r->ProfileName(3)), "Empty");
    EXPECT_EQ(Narrowed(r->ProfileName(-1)), "Empty");
    // Slots 0 to 2 are listed, so loading marks them present and they never read as empty.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r->Present[i], 1);
        EXPECT_FALSE(r->IsSlotEmpty(static_cast<int16_t>(i)));
    }
}

TEST(SetupSyncRecord, ReadsTheProfileVariableNamedBySlot) {
    ProfileTestPc pc(ThreeProfiles());
    Record r;
    std::vector<uint8_t> buffer(2128, 0xEE);
    uint16_t size = 0;
    // The read asks for the whole 2128-byte buffer, which shows up as the call size, and reports
    // the variable's real size, 3 bytes for B.
    ASSERT_TRUE(r->ReadProfile(1, buffer.data(), size));
    EXPECT_EQ(size, 3);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 3), (Bytes{0xB0, 0xB1, 0xB2}));
    EXPECT_EQ(pc.calls.back().name, "B");
    EXPECT_EQ(pc.calls.back().size, 2128u);

    // Slots outside 0 to 2 are refused before any variable is touched, so the call log must not
    // grow.
    size_t callsBefore = pc.calls.size();
    EXPECT_FALSE(r->ReadProfile(3, buffer.data(), size));
    EXPECT_FALSE(r->ReadProfile(-1, buffer.data(), size));
    EXPECT_EQ(pc.calls.size(), callsBefore);
}

TEST(SetupSyncRecord, UnreadIndexIsAnEmptyList) {
    // Absent, and too long for the 1024 bytes offered: both unread.
    for (bool present : {false, true}) {
        std::vector<sim::NvramVariable> variables;
        if (present) variables.push_back(Variable("EzUserSetupNVSync", kSetupGuid, Index(3, Bytes(1100, 'A'))));
        ProfileTestPc pc(variables);
        Record r;
        EXPECT_EQ(r->Loaded, 0);
        EXPECT_EQ(r->NameCount(), 0u);
        // IsSlotEmpty stays false until ProfileName has looked at the slot; asking for a slot
        // beyond the loaded count returns "Empty" and marks it, so the same query then reports
        // empty.
        EXPECT_FALSE(r->IsSlotEmpty(1));
        EXPECT_EQ(Narrowed(r->ProfileName(1)), "Empty");
        EXPECT_EQ(r->Present[1], 0);
        EXPECT_TRUE(r->IsSlotEmpty(1));
        std::vector<uint8_t> buffer(2128);
        uint16_t size = 0;
        EXPECT_FALSE(r->ReadProfile(1, buffer.data(), size));

        // A rebuild of the empty list adds no name.
        uint32_t listSize = 0;
        // With no loaded names the rebuild holds only the header and eight zeros, 16 + 8 = 24,
        // while NameCount becomes 3.
        EXPECT_TRUE(r->SetProfileName(0, WideString("D"), listSize));
        EXPECT_EQ(listSize, 24u);
        EXPECT_EQ(r->NameCount(), 3u);
        EXPECT_EQ(r->ListSize(), 24u);
    }
}

TEST(SetupSyncRecord, ListedNameWritesOnlyItsDataWhateverTheSlot) {
    ProfileTestPc pc(ThreeProfiles());
    Record r;
    Bytes block = WriteBlock("B", {1, 2, 3, 4});
    pc.calls.clear();
    // B is already listed, in slot 1, so writing through slot 0 only replaces B's data: one set
    // with attributes 7, and A and the index stay as they were; 10 is the success code.
    EXPECT_EQ(r->WriteProfile(0, block.data(), 4), 10);
    ASSERT_EQ(pc.Sets().size(), 1u);
    EXPECT_EQ(pc.Sets()[0].name, u"B");
    EXPECT_EQ(pc.Sets()[0].attributes, 7u);
    EXPECT_EQ(pc.Data("B", kSetupGuid), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(pc.Data("A", kSetupGuid), (Bytes{0xA0, 0xA1}));
    EXPECT_EQ(pc.Data("EzUserSetupNVSync", kSetupGuid), Index(3, Names({"A", "B", "C"}), 36));
}

TEST(SetupSyncRecord, NewNameReplacesTheSlotAndRebuildsTheIndex) {
    ProfileTestPc pc(ThreeProfiles());
    Record r;
    Bytes block = WriteBlock("D", {0xD0, 0xD1, 0xD2, 0xD3, 0xD4});
    // D is not listed, so slot 0's variable A is removed by a size-0 set, D is written, and the
    // index is rewritten with D in slot 0, in that order.
    EXPECT_EQ(r->WriteProfile(0, block.data(), 5), 10);

    const std::vector<sim::SetRecord>& sets = pc.Sets();
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].name, u"A");
    EXPECT_EQ(sets[0].size, 0u);
    EXPECT_EQ(sets[1].name, u"D");
    EXPECT_EQ(sets[1].size, 5u);
    EXPECT_EQ(sets[2].name, u"EzUserSetupNVSync");
    EXPECT_EQ(sets[2].size, 36u);
    for (const sim::SetRecord& set : sets) {
        EXPECT_EQ(set.guid, kSetupGuid);
        EXPECT_EQ(set.attributes, 7u);
    }

    EXPECT_FALSE(pc.Data("A", kSetupGuid).has_value());
    EXPECT_EQ(pc.Data("D", kSetupGuid), (Bytes{0xD0, 0xD1, 0xD2, 0xD3, 0xD4}));
    // Header words 1 and 3 stay as read; the names are followed by 8 zeros.
    Bytes expected = Joined({Index(3, Names({"D", "B", "C"}), 36), Bytes(8, 0)});
    EXPECT_EQ(pc.Data("EzUserSetupNVSync", kSetupGuid), expected);
    // The record's own list follows the write: ListSize 36, and Names[0] now holds D.
    EXPECT_EQ(r->ListSize(), 36u);
    EXPECT_EQ(Narrowed(r->Names[0]), "D");
    EXPECT_EQ(Narrowed(r->ProfileName(0)), "D");
}

TEST(SetupSyncRecord, WriteStopsAtTheFirstFailedVariable) {
    // Slot 2 of a one-name list holds no profile: the removal of "Empty"
    // finds no variable, so nothing is written.
    {
        ProfileTestPc pc({Variable("EzUserSetupNVSync", kSetupGuid, Index(1, Names({"A"}), 28))});
        Record r;
        Bytes block = WriteBlock("D", {1});
        EXPECT_EQ(r->WriteProfile(2, block.data(), 1), -1);
        EXPECT_TRUE(pc.Sets().empty());
    }
    // The new data does not fit the store: the old profile stays removed.
    {
        std::vector<sim::NvramVariable> variables = ThreeProfiles();
        // The third argument limits the store to 1024 bytes, so the 2000-byte D is refused after A
        // is already removed; the index is not rewritten and still lists A.
        ProfileTestPc pc(variables, "DEMO-B450M", 1024);
        Record r;
        Bytes block = WriteBlock("D", Bytes(2000, 0x5A));
        EXPECT_EQ(r->WriteProfile(0, block.data(), 2000), -1);
        EXPECT_FALSE(pc.Data("A", kSetupGuid).has_value());
        EXPECT_FALSE(pc.Data("D", kSetupGuid).has_value());
        EXPECT_EQ(pc.Data("EzUserSetupNVSync", kSetupGuid), Index(3, Names({"A", "B", "C"}), 36));
    }
}

// A shorter name in place of a longer one: the written index ends in zero
// bytes, not in what is left of the old name.
TEST(SetupSyncRecord, RebuiltIndexCarriesNoStaleNameBytes) {
    // ListSize 50 is 16 + 18 (LONGNAME with its terminator) + 4 + 4 + 8; the rebuild with D
    // shrinks it to 36, and the whole 36-byte image is compared, so any leftover LONGNAME byte
    // would fail the check.
    ProfileTestPc pc({Variable("EzUserSetupNVSync", kSetupGuid, Index(3, Names({"LONGNAME", "B", "C"}), 50)),
                      Variable("LONGNAME", kSetupGuid, {1})});
    Record r;
    Bytes block = WriteBlock("D", {0xD0});
    EXPECT_EQ(r->WriteProfile(0, block.data(), 1), 10);
    EXPECT_EQ(pc.Data("EzUserSetupNVSync", kSetupGuid), Joined({Index(3, Names({"D", "B", "C"}), 36), Bytes(8, 0)}));
}

TEST(SetupSyncRecord, RebuildOfAShortListKeepsItsNamesAndPadsWithEmptyNames) {
    // ListSize 30 is 16 + 6 ("AB" with its terminator) + 8.
    ProfileTestPc pc({Variable("EzUserSetupNVSync", kSetupGuid, Index(1, Names({"AB"}), 30))});
    Record r;
    // Slots beyond the loaded list hold no profile; the listed one keeps its flag.
    EXPECT_EQ(Narrowed(r->ProfileName(1)), "Empty");
    EXPECT_EQ(Narrowed(r->ProfileName(2)), "Empty");
    EXPECT_EQ(Narrowed(r->ProfileName(0)), "AB");
    EXPECT_TRUE(r->IsSlotEmpty(1));
    EXPECT_TRUE(r->IsSlotEmpty(2));
    EXPECT_FALSE(r->IsSlotEmpty(0));
    uint32_t listSize = 0;
    // Slots 1 and 2 lie beyond the loaded count of one, so the rebuild writes only AB: 24 + 6 =
    // 30; both later slots read back as zero-length names, and the image after the header holds
    // AB, its terminator and eight zeros.
    EXPECT_TRUE(r->SetProfileName(2, WideString("X"), listSize));
    EXPECT_EQ(listSize, 24u + 6u);
    EXPECT_EQ(r->NameCount(), 3u);
    EXPECT_EQ(Narrowed(r->ProfileName(0)), "AB");
    WideString missing = r->ProfileName(1);
    EXPECT_EQ(missing.Length(), 0);
    EXPECT_EQ(r->ProfileName(2).Length(), 0);
    EXPECT_EQ(Bytes(r->Image + 16, r->Image + 16 + 14), Joined({Names({"AB"}), Bytes(8, 0)}));
}

// Index contents no firmware should publish: the record keeps to its three
// names and its image, and treats what lies beyond as absent.
TEST(SetupSyncRecord, HostileIndexStaysWithinNamesAndImage) {
    // The 504 units fill the 1008 bytes after the 16-byte header, so the read ends at the buffer's
    // end with no terminator.
    Bytes unterminated = Ucs2(std::string(504, 'N'), /*terminated=*/false); // fills the 1024 bytes read
    // rebuiltSize is 24 plus each name with its terminator. A, Q and C give 12. The unterminated
    // name gains a terminator, 1008 + 2 = 1010, then Q adds 4 and an empty name 2. Three empty
    // names read behind the count become 2 + 4 + 2.
    struct Case {
        const char* what;
        Bytes index;
        std::vector<std::string> names; // slots 0, 1, 2 as read
        uint32_t rebuiltSize;           // SetProfileName(1, "Q")
    } cases[] = {
        {"NameCount far above 3", Index(0xFFFFFFFF, Names({"A", "B", "C", "D", "E"})), {"A", "B", "C"}, 24 + 12},
        {"NameCount 5 of 5 names", Index(5, Names({"A", "B", "C", "D", "E"})), {"A", "B", "C"}, 24 + 12},
        {"a name without terminator",
         Joined({Index(3, {}), unterminated}),
         {std::string(504, 'N'), "", ""},
         24 + 1010 + 4 + 2},
        {"names missing behind the count", Index(3, {}), {"", "", ""}, 24 + 2 + 4 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileTestPc pc({Variable("EzUserSetupNVSync", kSetupGuid, c.index)});
        Record r;
        ASSERT_EQ(r->Loaded, 1);
        // Only three names are read, whatever NameCount claims; slot 3 is still "Empty" and
        // ReadProfile refuses it.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Narrowed(r->ProfileName(static_cast<int16_t>(i))), c.names[i]);
        EXPECT_EQ(Narrowed(r->ProfileName(3)), "Empty");
        std::vector<uint8_t> buffer(2128);
        uint16_t size = 0;
        EXPECT_FALSE(r->ReadProfile(3, buffer.data(), size));

        uint32_t listSize = 0;
        ASSERT_TRUE(r->SetProfileName(1, WideString("Q"), listSize));
        EXPECT_EQ(listSize, c.rebuiltSize);
        EXPECT_EQ(r->NameCount(), 3u);
        EXPECT_EQ(Narrowed(r->ProfileName(1)), "Q");
    }
}

TEST(SetupSyncRecord, ListThatWouldNotFitTheImageIsRefused) {
    ProfileTestPc pc(ThreeProfiles());
    Record r;
    // The image is copied first so the refused call can be shown to leave every byte of it, and
    // listSize, unchanged.
    uint8_t before[SetupSyncRecord::kImageBytes];
    std::memcpy(before, r->Image, sizeof(before));
    // 1008 units with 'B' and 'C': 16 + 24 + 2018 + 4 + 4 = 2066 bytes.
    std::string longName(1008, 'L');
    uint32_t listSize = 77;
    EXPECT_FALSE(r->SetProfileName(0, WideString(longName.c_str()), listSize));
    EXPECT_EQ(listSize, 77u);
    EXPECT_EQ(std::memcmp(before, r->Image, sizeof(before)), 0);
    // One unit less fits exactly.
    longName.pop_back();
    EXPECT_TRUE(r->SetProfileName(0, WideString(longName.c_str()), listSize));
    // 1007 letters take 2016 bytes with their terminator, and 16 + 24 + 2016 + 4 + 4 = 2064 is
    // accepted, so 16 + ListSize may reach 2064 but not 2066.
    EXPECT_EQ(16 + listSize, 2064u);
}

} // namespace
