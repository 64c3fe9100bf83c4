/*
 * Tests UserDefaultProfiles against a ProfileTestPc that serves firmware variables and logs each
 * call. Constructing the record reads the three name variables, and the tests then check slot
 * names, the Present flags, reads of the data variables and writes of name and data. Each test
 * builds the pc before the Record, so construction sees the variables that pc holds, and Record
 * pairs Create with Destroy. Slots outside 0..2 are refused without any variable call. The record
 * keeps the names it read at construction, so a write shows only in a record built afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProfileTestPc.h"
#include "records/UserDefaultProfiles.h"

namespace {

// Narrow can give null for an unset name, and the placeholder keeps that case apart from any real
// text.
std::string Narrowed(WideString name) { return name.Narrow() != nullptr ? name.Narrow() : "<unset>"; }

// A name variable as the firmware writes it: the units, then zeros to 40 bytes.
Bytes NameVariable(const std::string& name) {
    // Units without a terminator, then zeros: "Gaming" is 12 bytes of UCS-2 followed by 28 zero
    // bytes.
    Bytes bytes = Ucs2(name, /*terminated=*/false);
    bytes.resize(40, 0);
    return bytes;
}

struct Record {
    // Create and Destroy sit in the constructor and destructor, so each record is freed even when
    // an assertion leaves the test early.
    Record() : record(Create<UserDefaultProfiles>()) {}
    ~Record() { Destroy(record); }
    UserDefaultProfiles* operator->() { return record; }
    UserDefaultProfiles* record;
};

TEST(UserDefaultProfiles, WithoutNameVariablesEverySlotIsEmpty) {
    ProfileTestPc pc;
    Record r;
    // Construction alone issues the three name reads: one 'G' call per slot, each offering 4069
    // bytes.
    ASSERT_EQ(pc.calls.size(), 3u);
    const char* names[] = {"NOX_USER_DEF_NAME00", "NOX_USER_DEF_NAME01", "NOX_USER_DEF_NAME02"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pc.calls[i].function, 'G');
        EXPECT_EQ(pc.calls[i].name, names[i]);
        EXPECT_EQ(pc.calls[i].size, 4069u);
        EXPECT_EQ(Narrowed(r->ProfileName(static_cast<int16_t>(i))), "Empty");
        EXPECT_TRUE(r->IsSlotEmpty(static_cast<int16_t>(i)));
    }
    // Slot 2's data variable name is set even though no name variable was found.
    EXPECT_STREQ(r->DataVars[2].Text(), "NOX_USER_DEF02");
}

TEST(UserDefaultProfiles, NamesAndFlagsOfTheSlots) {
    // The third variable has slot 1's name but the other GUID, so slot 1 stays absent; a lookup
    // has to match both the name and the GUID.
    ProfileTestPc pc({Variable("NOX_USER_DEF_NAME00", kUserDefaultGuid, NameVariable("Gaming")),
                      Variable("NOX_USER_DEF_NAME02", kUserDefaultGuid, Bytes(40, 0)),
                      // The same name under the other GUID is not this layout's.
                      Variable("NOX_USER_DEF_NAME01", kSetupGuid, NameVariable("Other"))});
    Record r;
    EXPECT_EQ(r->Present[0], 1);
    EXPECT_EQ(r->Present[1], 0);
    // Read, but holding the empty name: present until its name is asked for.
    EXPECT_EQ(r->Present[2], 1);
    EXPECT_EQ(Narrowed(r->ProfileName(0)), "Gaming");
    EXPECT_EQ(Narrowed(r->ProfileName(1)), "Empty");
    EXPECT_EQ(Narrowed(r->ProfileName(2)), "Empty");
    // Asking for the empty name clears slot 2's flag, so ProfileName, not construction, settles
    // whether a slot is present.
    EXPECT_EQ(r->Present[2], 0);

    // Outside 0..2: "Empty", and the flags stay.
    r->Present[1] = 1;
    EXPECT_EQ(Narrowed(r->ProfileName(3)), "Empty");
    EXPECT_EQ(Narrowed(r->ProfileName(-1)), "Empty");
    EXPECT_EQ(r->Present[0], 1);
    EXPECT_EQ(r->Present[1], 1);
}

TEST(UserDefaultProfiles, ReadsTheSlotsDataVariable) {
    ProfileTestPc pc({Variable("NOX_USER_DEF_NAME01", kUserDefaultGuid, NameVariable("Quiet")),
                      Variable("NOX_USER_DEF01", kUserDefaultGuid, {9, 8, 7, 6}),
                      Variable("NOX_USER_DEF_NAME02", kUserDefaultGuid, Bytes(40, 0))});
    Record r;
    std::vector<uint8_t> buffer(2128);
    uint16_t size = 0;
    // A read asks the slot's name first, which sets the slot's flag either way.
    r->Present[1] = 0;
    EXPECT_EQ(r->Present[2], 1);
    // The read of slot 1 first asks for its name, and the name it finds sets Present[1] again.
    ASSERT_TRUE(r->ReadProfile(1, buffer.data(), size));
    EXPECT_EQ(r->Present[1], 1);
    EXPECT_FALSE(r->ReadProfile(2, buffer.data(), size));
    EXPECT_EQ(r->Present[2], 0);
    ASSERT_TRUE(r->ReadProfile(1, buffer.data(), size));
    // Size comes back as the variable's real length, 4, even though 2128 bytes were offered.
    EXPECT_EQ(size, 4);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), (Bytes{9, 8, 7, 6}));
    EXPECT_EQ(pc.calls.back().name, "NOX_USER_DEF01");
    EXPECT_EQ(pc.calls.back().size, 2128u);
    // A slot without data variable.
    EXPECT_FALSE(r->ReadProfile(0, buffer.data(), size));

    // The unchanged call count shows that out-of-range slots fail before any variable call.
    size_t callsBefore = pc.calls.size();
    EXPECT_FALSE(r->ReadProfile(3, buffer.data(), size));
    EXPECT_FALSE(r->ReadProfile(-1, buffer.data(), size));
    EXPECT_EQ(pc.calls.size(), callsBefore);
}

TEST(UserDefaultProfiles, NameBorneByAnotherSlotWritesOnlyThatSlotsData) {
    ProfileTestPc pc({Variable("NOX_USER_DEF_NAME00", kUserDefaultGuid, NameVariable("Gaming"))});
    Record r;
    Bytes block = WriteBlock("Gaming", {1, 2, 3});
    // "Gaming" already names slot 0, so the data goes to slot 0's data variable, not slot 2's, and
    // there is no name write; success returns 10.
    EXPECT_EQ(r->WriteProfile(2, block.data(), 3), 10);
    ASSERT_EQ(pc.Sets().size(), 1u);
    EXPECT_EQ(pc.Sets()[0].name, u"NOX_USER_DEF00");
    EXPECT_EQ(pc.Sets()[0].guid, kUserDefaultGuid);
    EXPECT_EQ(pc.Sets()[0].attributes, 7u);
    EXPECT_EQ(pc.Data("NOX_USER_DEF00", kUserDefaultGuid), (Bytes{1, 2, 3}));
}

TEST(UserDefaultProfiles, NewNameWritesTheFortyByteNameThenTheData) {
    ProfileTestPc pc;
    Record r;
    Bytes block = WriteBlock("Quiet", {0x51, 0x52});
    // A name that no slot holds is written first as slot 1's 40-byte name variable and only then
    // is the data written, as the order of the Sets shows.
    EXPECT_EQ(r->WriteProfile(1, block.data(), 2), 10);
    ASSERT_EQ(pc.Sets().size(), 2u);
    EXPECT_EQ(pc.Sets()[0].name, u"NOX_USER_DEF_NAME01");
    EXPECT_EQ(pc.Sets()[1].name, u"NOX_USER_DEF01");
    // "Quiet" is 10 bytes of UCS-2, so 30 zero bytes pad it to 40.
    Bytes expectedName = Joined({Ucs2("Quiet", false), Bytes(30, 0)});
    EXPECT_EQ(pc.Data("NOX_USER_DEF_NAME01", kUserDefaultGuid), expectedName);
    EXPECT_EQ(pc.Data("NOX_USER_DEF01", kUserDefaultGuid), (Bytes{0x51, 0x52}));
    // The record keeps the names it read; a new one reads the new name.
    EXPECT_EQ(Narrowed(r->ProfileName(1)), "Empty");
    Record again;
    EXPECT_EQ(Narrowed(again->ProfileName(1)), "Quiet");
}

TEST(UserDefaultProfiles, FullNameFieldIsWrittenWithoutTerminator) {
    ProfileTestPc pc;
    Record r;
    std::string name = "ABCDEFGHIJKLMNOP"; // 16 bytes: the whole field, no terminator in the block
    Bytes block = WriteBlock(name, {0x01});
    EXPECT_EQ(r->WriteProfile(0, block.data(), 1), 10);
    // 16 characters make 32 bytes, and 8 zeros bring the variable to 40.
    EXPECT_EQ(pc.Data("NOX_USER_DEF_NAME00", kUserDefaultGuid), Joined({Ucs2(name, false), Bytes(8, 0)}));
    EXPECT_EQ(pc.Data("NOX_USER_DEF00", kUserDefaultGuid), (Bytes{0x01}));
}

TEST(UserDefaultProfiles, FailedDataWriteKeepsTheNameWritten) {
    ProfileTestPc pc({}, "DEMO-B450M", 1024);
    Record r;
    Bytes block = WriteBlock("Big", Bytes(1500, 0x42));
    // The name is set before the data, so a failed data write leaves the new name with no data
    // variable, and WriteProfile returns -1.
    EXPECT_EQ(r->WriteProfile(0, block.data(), 1500), -1);
    EXPECT_EQ(pc.Data("NOX_USER_DEF_NAME00", kUserDefaultGuid), NameVariable("Big"));
    EXPECT_FALSE(pc.Data("NOX_USER_DEF00", kUserDefaultGuid).has_value());
}

TEST(UserDefaultProfiles, NewNameForASlotOutsideTheThreeIsRefused) {
    ProfileTestPc pc;
    Record r;
    Bytes block = WriteBlock("Quiet", {1});
    // A new name needs a slot from 0 to 2, so slots 3 and -1 get -1 and nothing is set.
    EXPECT_EQ(r->WriteProfile(3, block.data(), 1), -1);
    EXPECT_EQ(r->WriteProfile(-1, block.data(), 1), -1);
    EXPECT_TRUE(pc.Sets().empty());
}

TEST(UserDefaultProfiles, SetProfileNameChangesNothing) {
    ProfileTestPc pc({Variable("NOX_USER_DEF_NAME00", kUserDefaultGuid, NameVariable("Gaming"))});
    Record r;
    size_t callsBefore = pc.calls.size();
    uint32_t size = 5;
    // The call returns false, leaves size at 5, makes no variable call, and the name read before
    // stays.
    EXPECT_FALSE(r->SetProfileName(0, WideString("Other"), size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(pc.calls.size(), callsBefore);
    EXPECT_EQ(Narrowed(r->ProfileName(0)), "Gaming");
}

TEST(UserDefaultProfiles, HostileNameVariables) {
    struct Case {
        const char* what;
        Bytes data;
        int16_t length; // of the name read, -1: the slot is empty
    } cases[] = {
        // Nothing but units up to the end of the 4069 bytes offered.
        {"no terminator in the whole buffer", Bytes(4069, 'X'), 2034},
        {"longer than offered", Bytes(4070, 'X'), -1},
        {"an odd number of bytes", Bytes{'A', 0, 'B'}, 2},
        {"no data", Bytes{}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileTestPc pc({Variable("NOX_USER_DEF_NAME00", kUserDefaultGuid, c.data)});
        Record r;
        WideString name = r->ProfileName(0);
        // A variable longer than the 4069 bytes offered, or one with no data, leaves the slot
        // empty.
        if (c.length < 0) {
            EXPECT_EQ(Narrowed(name), "Empty");
            EXPECT_TRUE(r->IsSlotEmpty(0));
        } else {
            EXPECT_EQ(name.Length(), c.length);
            EXPECT_FALSE(r->IsSlotEmpty(0));
        }
    }
}

} // namespace
