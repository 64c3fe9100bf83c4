// The firmware variable handler's contract, driven the way the program drives
// it: a parameter block, a UCS-2 name and a data buffer in memory, EBX and
// ESI pointing at the block and its Status field, a write of EFh.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "TestMemory.h"
#include "base/LittleEndian.h"
#include "host/Ucs2Text.h"
#include "sim/firmware/SmiVariableHandler.h"

namespace sim {
namespace {

// The block, name and data areas sit apart inside one zero-filled region that ends at kRamEnd, so
// the out-of-memory cases can aim just past 0x10000 or far beyond it.
constexpr uint32_t kBlock = 0x1000, kName = 0x1100, kData = 0x2000, kRamEnd = 0x10000;
const host::Guid kGuid = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                          0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};
// This GUID differs from kGuid in its first byte, so a lookup with the right name but this GUID
// must miss.
const host::Guid kOtherGuid = {1};

// What the caller puts in memory and registers for one call.
struct Call {
    uint8_t function = kGetFunction;
    std::string name = "Stored";
    host::Guid guid = kGuid;
    uint32_t attributes = 0;
    uint32_t dataSize = 16;
    std::vector<uint8_t> data; // written at kData for a set
    uint32_t nameAddress = kName;
    uint32_t dataAddress = kData;
    uint32_t blockAddress = kBlock;
    // ESI points at the Status field, 32 bytes into the block, because that is where the handler
    // writes its answer.
    uint32_t esi = kBlock + 32;
    uint8_t port = kVariableCommand;
};

struct Outcome {
    uint8_t status = 0xFF; // bits 8-15 of Status
    // The whole 32-bit Status word, kept so a test can check that nothing outside bits 8-15
    // changed.
    uint32_t statusWord = 0;
    uint32_t attributes = 0;
    uint32_t dataSize = 0;
};

class Harness {
public:
    // Every harness starts alike: memory from 0 to kRamEnd is zeroed, and the store holds "Stored"
    // under kGuid with attributes 7 and the bytes 1, 2, 3, 4.
    explicit Harness(SmiConfig config = {}, uint32_t capacity = 4096) : store_(capacity), handler_(store_, config) {
        memory.AddRegion(0, kRamEnd);
        store_.Set(u"Stored", kGuid, 7, {1, 2, 3, 4});
    }

    Outcome Run(const Call& call) {
        std::u16string wide = host::Ucs2FromBytes(call.name);
        // The loop runs one unit past the name so that a zero terminator follows it; an empty name
        // becomes just that terminator. The name always goes to kName, even when nameAddress
        // points elsewhere.
        for (size_t i = 0; i <= wide.size(); ++i) {
            uint8_t unit[2];
            le::Put16(unit, i < wide.size() ? wide[i] : 0);
            memory.Write(kName + 2 * static_cast<uint32_t>(i), unit, 2);
        }
        if (!call.data.empty()) memory.Write(kData, call.data.data(), static_cast<uint32_t>(call.data.size()));
        uint8_t block[kVariableCallBlockSize] = {};
        std::copy(call.guid.begin(), call.guid.end(), block);
        le::Put32(block + 16, call.nameAddress);
        le::Put32(block + 20, call.attributes);
        le::Put32(block + 24, call.dataSize);
        le::Put32(block + 28, call.dataAddress);
        // Status is preset with the function byte above kVariableCommand, so for the default get
        // it reads 0x01EF until the handler rewrites bits 8-15.
        le::Put32(block + 32, static_cast<uint32_t>(call.function) << 8 | kVariableCommand);
        le::Put32(block + 36, kBlock);
        memory.Write(kBlock, block, sizeof block);

        platform::SmiRegisters registers;
        registers.eax = static_cast<uint32_t>(call.function) << 8 | call.port;
        registers.ebx = call.blockAddress;
        registers.esi = call.esi;
        registers.edx = 0xB2;
        handler_.OnCommandWrite(call.port, registers, memory);

        // The block is always read back from kBlock. When blockAddress pointed elsewhere, DataSize
        // therefore still shows the value Run put there.
        memory.Read(kBlock, block, sizeof block);
        Outcome outcome;
        outcome.statusWord = le::Get32(block + 32);
        // Byte 33 holds bits 8-15 of the little-endian Status word at offset 32.
        outcome.status = block[33];
        outcome.attributes = le::Get32(block + 20);
        outcome.dataSize = le::Get32(block + 24);
        return outcome;
    }

    std::vector<uint8_t> DataAt(uint32_t count) {
        std::vector<uint8_t> bytes(count);
        memory.Read(kData, bytes.data(), count);
        return bytes;
    }

    test::TestMemory memory;
    NvramStore store_;
    SmiVariableHandler handler_;
};

struct Case {
    const char* what;
    std::function<void(Call&)> setUp;
    uint8_t status;
    std::optional<uint32_t> dataSizeAfter;      // DataSize read back from the block
    std::optional<std::vector<uint8_t>> stored; // the store's "Stored" afterwards (empty: gone)
};

// Test names show the case, not the bytes of the case object.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b) { return b; }

// Every case must supply `stored`, because the test dereferences it without a check. Failing rows
// expect DataSize and "Stored" unchanged, that is 16 and 1, 2, 3, 4.
const Case kCases[] = {
    {"get", [](Call&) {}, 0x00, 4u, Bytes({1, 2, 3, 4})},
    {"get_exact_buffer", [](Call& c) { c.dataSize = 4; }, 0x00, 4u, Bytes({1, 2, 3, 4})},
    {"get_small_buffer_tells_size", [](Call& c) { c.dataSize = 3; }, 0x05, 4u, Bytes({1, 2, 3, 4})},
    {"get_unknown_name", [](Call& c) { c.name = "Missing"; }, 0x0E, 16u, Bytes({1, 2, 3, 4})},
    {"get_other_guid", [](Call& c) { c.guid = kOtherGuid; }, 0x0E, 16u, Bytes({1, 2, 3, 4})},
    {"get_name_is_case_sensitive", [](Call& c) { c.name = "stored"; }, 0x0E, 16u, Bytes({1, 2, 3, 4})},
    {"set_replaces",
     [](Call& c) {
         c.function = kSetFunction;
         c.attributes = 7;
         // Two bytes replace the four stored ones, so both DataSize and the stored data become two
         // bytes long.
         c.dataSize = 2;
         c.data = {9, 8};
     },
     0x00, 2u, Bytes({9, 8})},
    {"set_size_zero_deletes",
     [](Call& c) {
         c.function = kSetFunction;
         c.attributes = 7;
         c.dataSize = 0;
     },
     0x00, 0u, Bytes({})},
    {"delete_unknown_is_not_found",
     [](Call& c) {
         c.function = kSetFunction;
         // Deleting a name the store lacks answers 0x0E and leaves "Stored" as it was.
         c.name = "Missing";
         c.attributes = 7;
         c.dataSize = 0;
     },
     0x0E, 0u, Bytes({1, 2, 3, 4})},
    {"set_beyond_capacity",
     [](Call& c) {
         c.function = kSetFunction;
         c.name = "Big";
         c.attributes = 7;
         // 5000 bytes exceed the harness store's default capacity of 4096.
         c.dataSize = 5000;
     },
     0x09, 5000u, Bytes({1, 2, 3, 4})},
    {"set_runtime_without_boot_service",
     [](Call& c) {
         c.function = kSetFunction;
         c.attributes = 5;
         c.dataSize = 1;
         c.data = {0};
     },
     0x02, 1u, Bytes({1, 2, 3, 4})},
    {"unknown_function", [](Call& c) { c.function = 0x02; }, 0x02, 16u, Bytes({1, 2, 3, 4})},
    {"block_outside_memory", [](Call& c) { c.blockAddress = 0x80000000; }, 0x02, 16u, Bytes({1, 2, 3, 4})},
    {"block_across_end_of_memory", [](Call& c) { c.blockAddress = kRamEnd - 20; }, 0x02, 16u, Bytes({1, 2, 3, 4})},
    {"block_at_top_of_address_space", [](Call& c) { c.blockAddress = 0xFFFFFFF0; }, 0x02, 16u, Bytes({1, 2, 3, 4})},
    {"name_outside_memory", [](Call& c) { c.nameAddress = 0x00FFFFFE; }, 0x02, 16u, Bytes({1, 2, 3, 4})},
    {"name_empty", [](Call& c) { c.name = ""; }, 0x02, 16u, Bytes({1, 2, 3, 4})},
    {"get_buffer_outside_memory", [](Call& c) { c.dataAddress = kRamEnd - 2; }, 0x02, 16u, Bytes({1, 2, 3, 4})},
    {"set_data_outside_memory",
     [](Call& c) {
         c.function = kSetFunction;
         c.attributes = 7;
         c.dataSize = 8;
         // 0xFFFFFFFC plus 8 wraps past 32 bits. TestMemory sums in 64 bits, so the access fails
         // instead of landing at a low address.
         c.dataAddress = 0xFFFFFFFC;
     },
     0x02, 8u, Bytes({1, 2, 3, 4})},
};

class HandlerContract : public ::testing::TestWithParam<Case> {};

TEST_P(HandlerContract, Call) {
    const Case& c = GetParam();
    Harness harness;
    Call call;
    c.setUp(call);
    Outcome outcome = harness.Run(call);

    EXPECT_EQ(outcome.status, c.status);
    // Once bits 8-15 are masked out, the word must hold only the command byte, with the top 16
    // bits still zero as Run wrote them.
    EXPECT_EQ(outcome.statusWord & 0xFFFF00FFu, uint32_t{kVariableCommand}) << "only bits 8-15 change";
    if (c.dataSizeAfter) {
        EXPECT_EQ(outcome.dataSize, *c.dataSizeAfter);
    }
    const NvramVariable* stored = harness.store_.Find(u"Stored", kGuid);
    // An empty expected vector means the variable must be gone, not present with no data.
    if (c.stored->empty()) {
        EXPECT_EQ(stored, nullptr);
    } else {
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->data, *c.stored);
    }
    // No codes are injected in these cases, so a set is recorded exactly when it answers 0. Gets
    // and failed sets leave Sets() empty.
    bool successfulSet = call.function == kSetFunction && c.status == 0;
    EXPECT_EQ(harness.handler_.Sets().size(), successfulSet ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, HandlerContract, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.what); });

TEST(Handler, GetWritesDataAndAttributes) {
    Harness harness;
    Outcome outcome = harness.Run(Call{});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.attributes, 7u);
    // Five bytes are read so that the fifth, still zero, shows only the four stored bytes were
    // copied into the 16-byte buffer.
    EXPECT_EQ(harness.DataAt(5), Bytes({1, 2, 3, 4, 0}));
}

TEST(Handler, SmallBufferIsLeftUntouched) {
    Harness harness;
    Call call;
    call.dataSize = 2;
    harness.Run(call);
    EXPECT_EQ(harness.DataAt(2), Bytes({0, 0}));
}

TEST(Handler, SetThenGetReturnsTheDataAndRecordsTheSet) {
    Harness harness;
    Call set;
    set.function = kSetFunction;
    set.name = "NoxELUtility";
    set.attributes = 7;
    set.dataSize = 3;
    set.data = {2, 0, 0};
    ASSERT_EQ(harness.Run(set).status, 0);

    Call get;
    get.name = "NoxELUtility";
    // Clearing the buffer first means the check below sees bytes the get wrote, not the bytes the
    // set left at kData.
    harness.memory.Write(kData, Bytes({0, 0, 0}).data(), 3);
    Outcome outcome = harness.Run(get);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.dataSize, 3u);
    EXPECT_EQ(harness.DataAt(3), Bytes({2, 0, 0}));

    ASSERT_EQ(harness.handler_.Sets().size(), 1u);
    const SetRecord& record = harness.handler_.Sets()[0];
    EXPECT_EQ(record.name, u"NoxELUtility");
    EXPECT_EQ(record.guid, kGuid);
    EXPECT_EQ(record.attributes, 7u);
    EXPECT_EQ(record.size, 3u);
}

TEST(Handler, OtherCommandBytesAndUnreachableStatusAreIgnored) {
    Harness harness;
    Call call;
    call.port = 0xA0; // ACPI enable, not a variable call
    EXPECT_EQ(harness.Run(call).statusWord, 0x01EFu);

    call = Call{};
    call.esi = 0xFFFFFFFF; // nowhere to write the status: the command word stays
    EXPECT_EQ(harness.Run(call).statusWord, 0x01EFu);
}

TEST(Handler, InjectedCodesAnswerTheFirstCallsInOrder) {
    SmiConfig config;
    // Each list answers the first calls of its kind in order and is then used up: the five sets
    // yield the four injected codes, then a real 0x00. Only the two calls that answered 0x00
    // appear in Sets(), so an injected 0x00 is recorded like a real one.
    config.setStatus = {0x87, 0x00, 0x87, 0x15};
    config.getStatus = {0x0E};
    Harness harness(config);
    Call set;
    set.function = kSetFunction;
    set.attributes = 7;
    set.dataSize = 1;
    set.data = {5};
    std::vector<uint8_t> seen;
    for (int i = 0; i < 5; ++i) seen.push_back(harness.Run(set).status);
    EXPECT_EQ(seen, Bytes({0x87, 0x00, 0x87, 0x15, 0x00}));
    EXPECT_EQ(harness.handler_.Sets().size(), 2u);

    // The single injected get code answers the first get even though "Stored" exists; the next get
    // is served from the store.
    EXPECT_EQ(harness.Run(Call{}).status, 0x0E);
    EXPECT_EQ(harness.Run(Call{}).status, 0x00);
}

TEST(Handler, NameWithoutTerminatorIsRefused) {
    Harness harness;
    std::vector<uint8_t> letters(2 * kMaxNameUnits, 'A');
    harness.memory.Write(kName, letters.data(), static_cast<uint32_t>(letters.size()));
    Call call;
    // kMaxNameUnits letters put the terminator one unit past the limit, so the name is refused
    // with 0x02. One letter fewer ends the name in range, and the lookup simply misses with 0x0E.
    call.name = std::string(kMaxNameUnits, 'A'); // terminator lands beyond the limit
    EXPECT_EQ(harness.Run(call).status, 0x02);
    call.name = std::string(kMaxNameUnits - 1, 'A');
    EXPECT_EQ(harness.Run(call).status, 0x0E);
}

} // namespace
} // namespace sim
