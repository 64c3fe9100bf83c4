// A board's firmware inside the simulated PC: the ROM and the tables where
// the program looks for them, and the handler answering a real port write.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/LittleEndian.h"
#include "sim/board/BoardFile.h"
#include "sim/firmware/FirmwareInstall.h"
#include "sim/firmware/InfoBlock.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// Scratch addresses for Call, 256 bytes apart: the request block, the UTF-16 variable name (13
// units with its terminator, 26 bytes) and the data buffer.
constexpr uint32_t kBlock = 0x20000, kName = 0x20100, kData = 0x20200;
// The variable GUID that every Call puts at the head of its block.
const host::Guid kFlashGuid = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                               0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};

// Points the simulated PC's console at the fixture's streams so nothing reaches the terminal; the
// streams must outlive the SimPc that keeps these pointers.
SimPcOptions QuietOptions(std::ostringstream& out, std::istringstream& in) {
    SimPcOptions options;
    options.console.out = &out;
    options.console.in = &in;
    return options;
}

// Parses board text as if it came from test.toml; on a parse error the test is marked failed and a
// default Board is returned so the caller still runs.
Board BoardFromText(const std::string& text) {
    std::string error;
    std::optional<Board> board = ParseBoardText(text, "test.toml", ".", error);
    EXPECT_TRUE(board) << error;
    return board.value_or(Board{});
}

class Firmware : public ::testing::Test {
protected:
    // Builds the PC and an NVRAM store sized by the board, then installs the firmware into both; a
    // failed ASSERT here ends only Start, not the calling test.
    void Start(const Board& board) {
        pc_ = std::make_unique<SimPc>(board, QuietOptions(out_, in_));
        store_ = std::make_unique<NvramStore>(board.firmware.nvram);
        installed_ = InstallFirmware(*pc_, *store_);
        ASSERT_EQ(installed_.error, "");
    }

    // A variable call as the program makes it: block, name and data in
    // memory, then AL written to the port with EBX and ESI set. Gives Status.
    uint32_t Call(uint8_t function, uint16_t port, const std::vector<uint8_t>& data) {
        PhysicalMemory& memory = pc_->Memory();
        uint8_t block[40] = {};
        std::copy(kFlashGuid.begin(), kFlashGuid.end(), block);
        // Block layout as written here: GUID at 0, name address at 16, the value 7 at 20, size at
        // 24 (the data's length for function 3, else 64), data address at 28, command word at 32
        // and the block's own address at 36.
        le::Put32(block + 16, kName);
        le::Put32(block + 20, 7);
        le::Put32(block + 24, function == 0x03 ? static_cast<uint32_t>(data.size()) : 64);
        le::Put32(block + 28, kData);
        // Command word: the function in bits 8 to 15 over EFh. A handler that answers puts its
        // status in those bits, so a function 3 call left unanswered reads back as 000003EFh.
        le::Put32(block + 32, function << 8 | 0xEFu);
        le::Put32(block + 36, kBlock);
        EXPECT_TRUE(memory.WriteBytes(kBlock, block, sizeof block));
        const char16_t name[] = u"NoxELUtility";
        // sizeof name / 2 counts the terminator too, so all 13 units are written.
        for (size_t i = 0; i < sizeof name / 2; ++i) {
            uint8_t unit[2];
            le::Put16(unit, name[i]);
            memory.WriteBytes(kName + 2 * static_cast<uint32_t>(i), unit, 2);
        }
        memory.WriteBytes(kData, data.data(), data.size());
        platform::SmiRegisters registers;
        // EAX repeats the command word, EBX points at the block, ESI points at its command word
        // and EDX names the port the write goes to.
        registers.eax = function << 8 | 0xEFu;
        registers.ebx = kBlock;
        registers.esi = kBlock + 32;
        registers.edx = port;
        pc_->Machine().OutWithRegisters(registers);
        // The status comes back in the block in memory, not in the registers.
        memory.ReadBytes(kBlock, block, sizeof block);
        return le::Get32(block + 32);
    }

    std::vector<uint8_t> Read(uint32_t address, size_t count) {
        std::vector<uint8_t> bytes(count);
        EXPECT_TRUE(pc_->Memory().ReadBytes(address, bytes.data(), count));
        return bytes;
    }

    // Declared before pc_ so they are destroyed after it, because the console holds their
    // addresses.
    std::ostringstream out_;
    std::istringstream in_;
    std::unique_ptr<SimPc> pc_;
    std::unique_ptr<NvramStore> store_;
    InstalledFirmware installed_;
};

TEST_F(Firmware, DemoBoardPublishesBlockTablesAndHandler) {
    Board board = DemoBoard();
    Start(board);
    // The demo board's first info block must sit byte for byte at F8000h.
    std::array<uint8_t, 64> expected = BuildInfoBlock(board.firmware.blocks[0]);
    EXPECT_EQ(Read(0xF8000, 64), std::vector<uint8_t>(expected.begin(), expected.end()));

    // The RSDP is the only one on a 16-byte boundary of the ROM area.
    std::vector<uint32_t> found;
    for (uint32_t a = 0xE0000; a < 0x100000; a += 16) {
        if (std::memcmp(Read(a, 8).data(), "RSD PTR ", 8) == 0) found.push_back(a);
    }
    ASSERT_EQ(found, std::vector<uint32_t>{installed_.acpi.rsdp});
    // RSDP offset 16 holds the RSDT address; the RSDT's first entry follows its 36-byte header and
    // points at the FACP.
    uint32_t rsdt = le::Get32(Read(found[0] + 16, 4).data());
    uint32_t facp = le::Get32(Read(rsdt + 36, 4).data());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Read(facp, 4).data()), 4), "FACP");
    // FACP offset 48 is the SMI command port, and it must match the port the handler listens on.
    EXPECT_EQ(le::Get16(Read(facp + 48, 2).data()), 0xB2);
    // The tables lie within the top 64 KiB of RAM.
    EXPECT_GE(rsdt, board.ramBytes - 0x10000);

    EXPECT_EQ(installed_.smiPort, 0xB2);
    // A set of four bytes, then a call with function 1: both answer status 0 (000000EFh), and the
    // handler records exactly one set, of 4 bytes.
    EXPECT_EQ(Call(0x03, 0xB2, {2, 0, 0, 0x0B}), 0x000000EFu);
    EXPECT_EQ(Call(0x01, 0xB2, {}), 0x000000EFu);
    EXPECT_EQ(Read(kData, 4), (std::vector<uint8_t>{2, 0, 0, 0x0B}));
    ASSERT_EQ(installed_.handler->Sets().size(), 1u);
    EXPECT_EQ(installed_.handler->Sets()[0].size, 4u);
    // Another port raises no variable call.
    EXPECT_EQ(Call(0x01, 0xB3, {}), 0x000001EFu);
}

TEST_F(Firmware, DemoBoardWindowIsFoundByTheProgramsProbe) {
    Start(DemoBoard());
    PhysicalMemory& memory = pc_->Memory();
    // Register 0 and 8 of the first function on bus 0 (0:0.0), as the port
    // mechanism gives them, compared at each candidate base from FE000000h down.
    uint32_t ids = 0x14501022, classAndRevision = 0x06000000;
    std::vector<uint32_t> matches;
    // Candidates step down by 32 MiB from FE000000h and stop above B0000000h. Exactly one of them,
    // E0000000h, shows both words, so the probe finds no false window.
    for (uint32_t base = 0xFE000000; base > 0xB0000000; base -= 0x2000000) {
        if (memory.Read(base, 4) == ids && memory.Read(base + 8, 4) == classAndRevision) matches.push_back(base);
    }
    EXPECT_EQ(matches, std::vector<uint32_t>{0xE0000000});
}

TEST_F(Firmware, ImagesGoBetweenTablesAndBlocks) {
    // A 128 KiB image of 5Ah at E0000h covers E0000h to FFFFFh, which takes in both the RSDP
    // address and the block at FFF00h.
    fs::path folder = fs::path(TOLVEX_BINARY_DIR) / "firmware-install";
    fs::create_directories(folder);
    std::ofstream(folder / "rom.bin", std::ios::binary) << std::string(0x20000, '\x5A');
    std::string error;
    std::optional<Board> board = ParseBoardText(
        "[firmware]\nmodel = \"X\"\naddress = 0xFFF00\n[acpi]\nrsdp_address = 0xF0000\ntables_address = 0xE8000\n"
        "[[memory]]\naddress = 0xE0000\nfile = \"rom.bin\"\n",
        "test.toml", folder, error);
    ASSERT_TRUE(board) << error;
    Start(*board);
    EXPECT_EQ(Read(0xF0000, 2), (std::vector<uint8_t>{0x5A, 0x5A})) << "the image covers the RSDP";
    // The block is written over the image, so its own bytes show at FFF00h.
    EXPECT_EQ(Read(0xFFF00, 8), (std::vector<uint8_t>{'$', 'C', 'N', '1', '3', '6', '8', '$'}));
}

TEST_F(Firmware, BoardWithoutHandlerLeavesTheCommandWord) {
    // With no handler the port write changes nothing: the command word reads back with its
    // function, and no variable reaches the store.
    Start(BoardFromText("[acpi]\n[smi]\nhandler = false\n"));
    EXPECT_EQ(installed_.handler, nullptr);
    EXPECT_EQ(Call(0x03, 0xB2, {1}), 0x000003EFu);
    EXPECT_TRUE(store_->Variables().empty());
}

TEST_F(Firmware, HandlerOnItsOwnPortAnswersInjectedCodesFirst) {
    // The status listed in set_status answers the first call in place of the store; the call after
    // it is handled and succeeds.
    Start(BoardFromText("[acpi]\nsmi_command_port = 0xB0\n[smi]\nset_status = [0x87]\n"));
    EXPECT_EQ(installed_.smiPort, 0xB0);
    EXPECT_EQ(Call(0x03, 0xB0, {1}), 0x000087EFu);
    EXPECT_EQ(Call(0x03, 0xB0, {1}), 0x000000EFu);
}

TEST_F(Firmware, BlockOutsideTheRomIsRefused) {
    Board board;
    // Built by hand rather than through Start, because Start asserts that installing gives no
    // error.
    board.firmware.blocks.push_back(InfoBlockConfig{});
    board.firmware.blocks[0].address = 0xA0000; // the legacy hole, no memory
    pc_ = std::make_unique<SimPc>(board, QuietOptions(out_, in_));
    store_ = std::make_unique<NvramStore>(board.firmware.nvram);
    InstalledFirmware installed = InstallFirmware(*pc_, *store_);
    // The error names the refused address in hex with an h suffix.
    EXPECT_NE(installed.error.find("A0000h"), std::string::npos) << installed.error;
}

TEST(StartNvram, FolderWhenItHoldsVariablesElseTheBoardsWrittenToIt) {
    Board board = BoardFromText(
        "[[nvram.variable]]\nname = \"Seed\"\nguid = \"bbd1fc96-035d-41e6-a79c-7c5f9dac5108\"\ndata = [1]\n");
    fs::path folder = fs::path(TOLVEX_BINARY_DIR) / "start-nvram";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::unique_ptr<NvramStore> store;
    std::vector<std::string> skipped;
    // A folder the run created: the board's variables, on disk at once.
    ASSERT_EQ(StartNvram(board, folder, true, store, skipped), std::nullopt);
    ASSERT_NE(store->Find(u"Seed", kFlashGuid), nullptr);
    EXPECT_TRUE(fs::exists(folder / "Seed-bbd1fc96-035d-41e6-a79c-7c5f9dac5108"));

    // The store is bound to the folder, so this delete and this set change the files: the folder
    // now holds Kept and not Seed.
    store->Delete(u"Seed", kFlashGuid);
    store->Set(u"Kept", kFlashGuid, 7, {2});
    // Whatever created says, a folder that holds variables is loaded as it is, and the board's
    // Seed is not put back.
    for (bool created : {false, true}) {
        ASSERT_EQ(StartNvram(board, folder, created, store, skipped), std::nullopt);
        EXPECT_EQ(store->Find(u"Seed", kFlashGuid), nullptr);
        EXPECT_NE(store->Find(u"Kept", kFlashGuid), nullptr);
    }

    // With no folder, only the board's variables are used and nothing is reported as skipped.
    ASSERT_EQ(StartNvram(board, std::nullopt, false, store, skipped), std::nullopt);
    EXPECT_NE(store->Find(u"Seed", kFlashGuid), nullptr);
    EXPECT_TRUE(skipped.empty());
}

} // namespace
} // namespace sim
