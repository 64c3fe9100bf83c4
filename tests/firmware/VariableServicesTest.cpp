/*
 * Drives VariableServices against a simulated board whose firmware has an ACPI SMI command port
 * and an NVRAM store holding one variable. Each test builds the board, loads the firmware into a
 * FirmwareRig, then creates the service with Create and releases it with Destroy, so the board's
 * port is in place before the service is created. Calls run inside rig.Traced, which returns the
 * accesses they made, and an onSmi hook can read the registers and the block in simulated memory.
 * The checks cover the block layout handed to the SMI, repeats on status 0x87, reads from the
 * store, and calls that must fail without touching any port.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include "FirmwareRig.h"
#include "firmware/VariableServices.h"
#include "sim/firmware/VariableStatus.h"
#include "text/WideString.h"

namespace {

// Given to the board as its SMI command port; later checks expect it in edx and as the only port
// written.
constexpr uint16_t kPort = 0xB2;
// Vendor GUID of the stored variable and of every call; its 16 bytes must appear unchanged at the
// start of the block the SMI receives.
const host::Guid kGuid = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                          0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};

// Builds the board every test starts from: an ACPI config whose SMI command port is kPort, the SMI
// settings passed in, and one NVRAM variable "Stored" with attributes 3 and eight data bytes 1 to
// 8 that the get tests read back.
sim::Board VariableBoard(const sim::SmiConfig& smi = sim::SmiConfig()) {
    sim::Board board;
    board.firmware.acpi = sim::AcpiConfig();
    board.firmware.acpi->smiCommandPort = kPort;
    board.firmware.smi = smi;
    sim::NvramVariable stored;
    stored.name = u"Stored";
    stored.guid = kGuid;
    stored.attributes = 3;
    stored.data = {1, 2, 3, 4, 5, 6, 7, 8};
    board.firmware.nvram.variables.push_back(stored);
    return board;
}

uint32_t Le32(const Bytes& bytes, size_t at) {
    // Assembles a little-endian value, so bytes EF 03 00 00 at the offset give 0x03EF. The last
    // byte is cast first so that a top byte of 0x80 or more shifts as unsigned instead of into the
    // sign bit of int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

size_t PortWrites(const std::vector<sim::AccessRecord>& writes, uint16_t port) {
    size_t count = 0;
    // The comparison adds 1 or 0, so only OUT accesses to this exact port are counted.
    for (const sim::AccessRecord& r : writes) count += r.kind == sim::AccessKind::PortOut && r.address == port;
    return count;
}

size_t Smis(const std::vector<sim::AccessRecord>& writes) {
    size_t count = 0;
    for (const sim::AccessRecord& r : writes) count += r.kind == sim::AccessKind::Smi;
    return count;
}

TEST(VariableServices, TakesThePortFromTheFacp) {
    sim::Board board = VariableBoard();
    board.firmware.acpi->smiCommandPort = 0xB0;
    FirmwareRig rig(board);
    rig.LoadFirmware();
    VariableServices* variables = Create<VariableServices>();
    // Both values are read right after Create, so the port comes from the board's tables at
    // creation and not from kPort.
    EXPECT_EQ(variables->PortFound, 1);
    EXPECT_EQ(variables->SmiCommandPort, 0xB0);
    Destroy(variables);
}

TEST(VariableServices, SetHandsTheFirmwareTheBlockNameAndData) {
    FirmwareRig rig(VariableBoard());
    rig.LoadFirmware();
    platform::SmiRegisters seen;
    Bytes block, name, data;
    // Copies the 40-byte block at ebx, then follows its pointers: the name at offset 16 (4 bytes,
    // one wide character and its terminator) and the data at offset 28, whose length is the value
    // at offset 24.
    rig.onSmi = [&](const platform::SmiRegisters& registers, sim::PhysicalMemory& memory) {
        seen = registers;
        block.resize(40);
        memory.ReadBytes(registers.ebx, block.data(), block.size());
        name.resize(4);
        memory.ReadBytes(Le32(block, 16), name.data(), name.size());
        data.resize(Le32(block, 24));
        memory.ReadBytes(Le32(block, 28), data.data(), data.size());
    };
    VariableServices* variables = Create<VariableServices>();
    const uint8_t value[3] = {0xAA, 0xBB, 0xCC};
    std::vector<sim::AccessRecord> writes;
    bool ok = false;
    writes = rig.Traced([&] { ok = variables->SetVariable("A", kGuid.data(), 7, 3, value); });

    EXPECT_TRUE(ok);
    EXPECT_EQ(seen.eax & 0xFFFF, 0x03EFu);
    // The block layout these checks pin down: GUID at 0, name pointer at 16, attributes at 20,
    // data size at 24, data pointer at 28, the 0x03EF value at 32, and the block's own address at
    // 36; esi points at offset 32.
    EXPECT_EQ(seen.esi, seen.ebx + 32);
    EXPECT_EQ(seen.edx, kPort);
    ASSERT_EQ(block.size(), 40u);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 16), Bytes(kGuid.begin(), kGuid.end()));
    // "A" arrives as the wide character 0x0041 followed by a two-byte terminator.
    EXPECT_EQ(name, (Bytes{0x41, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Le32(block, 20), 7u);
    EXPECT_EQ(data, (Bytes{0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(Le32(block, 32), 0x03EFu);
    EXPECT_EQ(Le32(block, 36), seen.ebx);
    EXPECT_EQ(PortWrites(writes, kPort), 1u);

    // The store must really hold the variable afterwards, with the attributes and data passed in.
    const sim::NvramVariable* stored = rig.store.Find(u"A", kGuid);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->attributes, 7u);
    EXPECT_EQ(stored->data, (Bytes{0xAA, 0xBB, 0xCC}));
    Destroy(variables);
}

// One SMI answer scenario: whether a handler answers, the statuses it gives one by one, the result
// SetVariable must return and how many port writes it must make.
struct AnswerCase {
    const char* name;
    bool handler;
    std::vector<uint8_t> setStatus;
    bool result;
    size_t portWrites;
};

// Test names show the case, not the bytes of the case object.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class SetAnswers : public testing::TestWithParam<AnswerCase> {};

// From the cases: one 0x87 status causes exactly one more port write; a second 0x87 fails after
// two writes; any other status, including 0x80 alone, fails after one.
TEST_P(SetAnswers, RepeatsOnceOn87h) {
    sim::SmiConfig smi;
    smi.handler = GetParam().handler;
    smi.setStatus = GetParam().setStatus;
    FirmwareRig rig(VariableBoard(smi));
    rig.LoadFirmware();
    VariableServices* variables = Create<VariableServices>();
    const uint8_t value[1] = {0x5A};
    // Starts opposite to the expected result, so a call that never assigns ok fails the check.
    bool ok = !GetParam().result;
    auto writes = rig.Traced([&] { ok = variables->SetVariable("NoxELUtility", kGuid.data(), 7, 1, value); });
    EXPECT_EQ(ok, GetParam().result);
    EXPECT_EQ(PortWrites(writes, kPort), GetParam().portWrites);
    // Every record that is not an SMI must be a write to kPort.
    EXPECT_EQ(PortWrites(writes, kPort), writes.size() - Smis(writes)) << "no other port is written";
    Destroy(variables);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetAnswers,
                         testing::Values(AnswerCase{"Success", true, {}, true, 1},
                                         AnswerCase{"Ignored", false, {}, false, 1},
                                         AnswerCase{"RetryThenSuccess", true, {0x87, 0x00}, true, 2},
                                         AnswerCase{"RetryTwice", true, {0x87, 0x87}, false, 2},
                                         AnswerCase{"OtherError", true, {0x09}, false, 1},
                                         AnswerCase{"HighBitOnly", true, {0x80}, false, 1}),
                         [](const testing::TestParamInfo<AnswerCase>& param) { return param.param.name; });

TEST(VariableServices, GetReturnsDataSizeAndAttributes) {
    FirmwareRig rig(VariableBoard());
    rig.LoadFirmware();
    VariableServices* variables = Create<VariableServices>();

    uint8_t buffer[16] = {};
    uint32_t size = sizeof buffer;
    // A null attributes pointer is allowed; on success size becomes the data's length, 8 here,
    // down from the buffer's 16.
    EXPECT_TRUE(variables->GetVariable("Stored", kGuid.data(), nullptr, size, buffer));
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(Bytes(buffer, buffer + 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

    uint32_t attributes = 0;
    size = sizeof buffer;
    EXPECT_TRUE(variables->GetVariable("Stored", kGuid.data(), &attributes, size, buffer));
    EXPECT_EQ(attributes, 3u);

    // Failures leave the caller's size and attributes as they were.
    struct {
        const char* name;
        uint32_t size;
    } failures[] = {{"Missing", 16}, {"Stored", 4}};
    for (const auto& failure : failures) {
        attributes = 0x55;
        size = failure.size;
        EXPECT_FALSE(variables->GetVariable(failure.name, kGuid.data(), &attributes, size, buffer)) << failure.name;
        EXPECT_EQ(size, failure.size) << failure.name;
        EXPECT_EQ(attributes, 0x55u) << failure.name;
    }
    Destroy(variables);
}

TEST(VariableServices, SetWideTakesTheNameAsItIs) {
    FirmwareRig rig(VariableBoard());
    rig.LoadFirmware();
    VariableServices* variables = Create<VariableServices>();
    const uint8_t name[] = {'A', 0, 0x42, 0x01, 0, 0};
    const uint8_t value[2] = {9, 8};
    EXPECT_TRUE(variables->SetVariableWide(name, kGuid.data(), 7, 2, value));
    const sim::NvramVariable* stored = rig.store.Find(u"A\u0142", kGuid);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->data, (Bytes{9, 8}));
    Destroy(variables);
}

// Bytes that end right where an unreadable page begins: a read past them
// ends the test at once instead of going unnoticed.
class GuardedBytes {
public:
    // Worked example with 4096-byte pages and count 100: pages is 1, size_ is 8192, the second
    // page becomes unreadable and data starts 100 bytes before it. If mmap or mprotect fails, data
    // stays null, which the test asserts against.
    explicit GuardedBytes(size_t count) {
        const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const size_t pages = (count + page - 1) / page;
        size_ = (pages + 1) * page;
        void* base = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) return;
        base_ = static_cast<uint8_t*>(base);
        if (::mprotect(base_ + pages * page, page, PROT_NONE) != 0) return;
        data = base_ + pages * page - count;
    }
    ~GuardedBytes() {
        // Unmaps both the data pages and the guard page in one call, using the size computed in
        // the constructor.
        if (base_ != nullptr) ::munmap(base_, size_);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* data = nullptr;

private:
    uint8_t* base_ = nullptr;
    size_t size_ = 0;
};

// A name of the most units a name may have, with no room left for its
// terminator: refused before anything is copied or written.
TEST(VariableServices, SetWideRefusesANameWithoutTerminator) {
    FirmwareRig rig(VariableBoard());
    rig.LoadFirmware();
    VariableServices* variables = Create<VariableServices>();
    // Fills kMaxUnits units of 'A' with no terminator, so a scan for one would read the guard page
    // and stop the test.
    const size_t units = static_cast<size_t>(WideString::kMaxUnits);
    GuardedBytes name(units * 2);
    ASSERT_NE(name.data, nullptr);
    for (size_t i = 0; i < units; ++i) {
        name.data[2 * i] = 'A';
        name.data[2 * i + 1] = 0;
    }
    const uint8_t value[1] = {1};
    bool ok = true;
    auto writes = rig.Traced([&] { ok = variables->SetVariableWide(name.data, kGuid.data(), 7, 1, value); });
    EXPECT_FALSE(ok);
    // No access at all is traced, so the name is refused before any port or SMI is touched.
    EXPECT_TRUE(writes.empty());
    Destroy(variables);
}

// Without a port, or without the low memory a call needs, nothing is
// written to any port and every call fails.
struct NoCallCase {
    const char* name;
    bool acpi;
    bool facp;
    bool exhaustLowMemory;
};

// Test names show the case, not the bytes of the case object.
void PrintTo(const NoCallCase& c, std::ostream* os) { *os << c.name; }

class CallsThatCannotBeMade : public testing::TestWithParam<NoCallCase> {};

TEST_P(CallsThatCannotBeMade, FailWithoutPortWrites) {
    sim::Board board = VariableBoard();
    // Removing the ACPI config leaves no port to find; only when ACPI remains does the FACP flag
    // matter.
    if (!GetParam().acpi) board.firmware.acpi.reset();
    if (board.firmware.acpi) board.firmware.acpi->facp = GetParam().facp;
    FirmwareRig rig(board);
    rig.LoadFirmware();
    VariableServices* variables = Create<VariableServices>();
    std::vector<platform::LowBuffer> taken;
    if (GetParam().exhaustLowMemory) {
        // Takes every free block from 0x80000 bytes down to 16, halving the size each time, so no
        // 16-byte buffer is left for a call.
        for (uint32_t size = 0x80000; size >= 16; size /= 2) {
            platform::LowBuffer buffer;
            while (rig.pc->LowMemory().Allocate(size, buffer)) taken.push_back(buffer);
        }
    }
    uint8_t buffer[16] = {};
    uint32_t size = sizeof buffer;
    bool got = true, set = true, wide = true;
    const uint8_t wideName[] = {'A', 0, 0, 0};
    auto writes = rig.Traced([&] {
        got = variables->GetVariable("Stored", kGuid.data(), nullptr, size, buffer);
        set = variables->SetVariable("A", kGuid.data(), 7, 1, buffer);
        wide = variables->SetVariableWide(wideName, kGuid.data(), 7, 1, buffer);
    });
    EXPECT_FALSE(got);
    EXPECT_FALSE(set);
    EXPECT_FALSE(wide);
    // The failed GetVariable left the caller's size as it was.
    EXPECT_EQ(size, sizeof buffer);
    EXPECT_TRUE(writes.empty());
    // Returns the taken blocks before Destroy so the rig's low memory is whole again.
    for (const platform::LowBuffer& b : taken) rig.pc->LowMemory().Free(b);
    Destroy(variables);
}

INSTANTIATE_TEST_SUITE_P(Cases, CallsThatCannotBeMade,
                         testing::Values(NoCallCase{"NoRsdp", false, true, false},
                                         NoCallCase{"NoFacp", true, false, false},
                                         NoCallCase{"NoLowMemory", true, true, true}),
                         [](const testing::TestParamInfo<NoCallCase>& param) { return param.param.name; });

} // namespace
