// Board files: the demo board and the example boards load as described, and
// a faulty file is refused with one message naming the file, the key and
// what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/board/BoardFile.h"
#include "sim/firmware/InfoBlock.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// The board files shipped in the source tree.
const fs::path kBoards = fs::path(TOLVEX_SOURCE_DIR) / "boards";

// Parses text as if it were read from boards/test.toml, looking up relative file keys in folder.
// The parse must fail, and the message is returned so callers can match it.
std::string Refusal(const std::string& text, const fs::path& folder = ".") {
    std::string error;
    std::optional<Board> board = ParseBoardText(text, "boards/test.toml", folder, error);
    EXPECT_FALSE(board) << text;
    return error;
}

TEST(BoardFile, DemoBoardTextIsBoardsDemoToml) {
    // Read in binary so the comparison sees the file's bytes with no newline translation.
    std::ifstream in(kBoards / "demo.toml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), std::string(DemoBoardText()));
}

TEST(BoardFile, DemoBoardIsAPlausibleDesktopBoard) {
    Board board = DemoBoard();
    // The demo board has one information block, ACPI with SMI command port B2h, and an SMI
    // handler.
    ASSERT_EQ(board.firmware.blocks.size(), 1u);
    const InfoBlockConfig& block = board.firmware.blocks[0];
    EXPECT_EQ(block.model, "DEMO-B450M");
    EXPECT_EQ(block.year, 2026);
    EXPECT_EQ(block.month, 9);
    EXPECT_EQ(block.day, 4);
    ASSERT_TRUE(board.firmware.acpi);
    EXPECT_EQ(board.firmware.acpi->smiCommandPort, 0xB2);
    EXPECT_TRUE(board.firmware.smi.handler);
    // The memory-mapped configuration base is one the program's probe tries:
    // FE000000h downwards in steps of 2000000h, above B0000000h.
    EXPECT_EQ(board.ecamBase, 0xE0000000u);
    // FE000000h − E0000000h = 1E000000h, which is 15 steps of 2000000h, so the probe reaches this
    // base.
    EXPECT_EQ((0xFE000000u - board.ecamBase) % 0x2000000u, 0u);
    // Each flag is set if any function matches: a class 06h host bridge at 0:0.0, a multi-function
    // device, and a class 0Ch subclass 03h function.
    bool hostBridge = false, multiFunction = false, usb = false;
    for (const PciFunctionConfig& f : board.pci) {
        hostBridge |= f.bus == 0 && f.device == 0 && f.function == 0 && f.classCode == 0x06;
        multiFunction |= f.multiFunction;
        usb |= f.classCode == 0x0C && f.subclass == 0x03;
    }
    EXPECT_TRUE(hostBridge && multiFunction && usb);
    // The CMOS upper bank is at port 72h, a colour adapter is fitted, and MSR C001001Fh is
    // present; PciTest uses bit 46 of that MSR as its extended-register gate.
    EXPECT_EQ(board.cmos.upperBankPort, 0x72);
    EXPECT_TRUE(board.colourAdapter);
    EXPECT_EQ(board.msrs.count(0xC001001F), 1u);
}

TEST(BoardFile, ExampleBoardsLoad) {
    std::string error;
    // no-firmware.toml loads with no information block, no ACPI and no SMI handler.
    std::optional<Board> none = LoadBoardFile(kBoards / "no-firmware.toml", error);
    ASSERT_TRUE(none) << error;
    EXPECT_TRUE(none->firmware.blocks.empty());
    EXPECT_FALSE(none->firmware.acpi);
    EXPECT_FALSE(none->firmware.smi.handler);

    // old-firmware.toml has two blocks: the first with a bad checksum, the second at the unaligned
    // address F4001h with revision B. It also gives a fixed SMI status byte of 87h, an RSDP of
    // revision 0, no colour adapter and no upper CMOS bank. Its gate MSR is 8, which leaves bit 46
    // clear.
    std::optional<Board> old = LoadBoardFile(kBoards / "old-firmware.toml", error);
    ASSERT_TRUE(old) << error;
    ASSERT_EQ(old->firmware.blocks.size(), 2u);
    EXPECT_TRUE(old->firmware.blocks[0].badChecksum);
    EXPECT_EQ(old->firmware.blocks[1].address, 0xF4001u);
    EXPECT_EQ(old->firmware.blocks[1].revision, 'B');
    EXPECT_EQ(old->firmware.smi.setStatus, std::vector<uint8_t>{0x87});
    EXPECT_EQ(old->firmware.acpi->rsdpRevision, 0);
    EXPECT_FALSE(old->colourAdapter);
    EXPECT_EQ(old->cmos.upperBankPort, 0);
    EXPECT_EQ(old->msrs.at(0xC001001F), 8u);
}

TEST(BoardFile, KeysOfEveryKind) {
    fs::path folder = fs::path(TOLVEX_BINARY_DIR) / "board-file-tests";
    fs::create_directories(folder);
    // A two-byte image for the memory key to load, found relative to the folder given to the
    // parser.
    std::ofstream(folder / "rom.bin", std::ios::binary) << std::string("\x55\xAA", 2);
    std::string error;
    // One text that touches every section. The date is a TOML date falling on a leap day. The MSR
    // value is a hexadecimal string so that all 64 bits can be set, beyond the signed range of a
    // TOML integer.
    std::optional<Board> board = ParseBoardText(R"(
ram = 0x1000000
[firmware]
model = "X"
date = 2020-02-29
revision = ""
[smi]
port = 0xB0
get_status = [0x0E, 0]
[nvram]
capacity = 100
[[nvram.variable]]
name = "NOX_USER_DEF_VER"
guid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"
data = [2]
[[memory]]
address = 0xE0000
file = "rom.bin"
[[pci.function]]
bus = 2
device = 3
function = 4
vendor_id = 0x10EC
config = [{ offset = 0x40, bytes = [1, 2] }]
subsystem_vendor_id = 0x1F3C
[pci.indexed_pair]
reg = 0x60
busy_reads = 3
[[pci.indexed_pair.register]]
index = 0x1234
value = 0xCAFE
[[cpu.msr]]
index = 0xC001001F
value = "0xFFFFFFFFFFFFFFFF"
[[cmos.register]]
index = 0x90
value = 0x12
)",
                                                "boards/test.toml", folder, error);
    ASSERT_TRUE(board) << error;
    EXPECT_EQ(board->ramBytes, 0x1000000u);
    // Day 29 of February is accepted in a leap year.
    EXPECT_EQ(board->firmware.blocks[0].day, 29);
    EXPECT_EQ(board->firmware.blocks[0].revision, '\0');
    EXPECT_EQ(board->firmware.smi.port, uint16_t{0xB0});
    EXPECT_EQ(board->firmware.smi.getStatus, (std::vector<uint8_t>{0x0E, 0}));
    ASSERT_EQ(board->firmware.nvram.variables.size(), 1u);
    EXPECT_EQ(board->firmware.nvram.variables[0].name, u"NOX_USER_DEF_VER");
    // The GUID's first group is stored low byte first, so byte 0 is 43h, taken from the end of
    // EC87D643.
    EXPECT_EQ(board->firmware.nvram.variables[0].guid[0], 0x43);
    EXPECT_EQ(board->firmware.memory[0].bytes, (std::vector<uint8_t>{0x55, 0xAA}));
    const PciFunctionConfig& f = board->pci[0];
    // The inline config entry puts 1 at offset 40h and 2 at 41h.
    EXPECT_EQ(f.bytes.at(0x41), 2);
    // The subsystem vendor ID is written into config bytes 2Ch and 2Dh, low byte first.
    EXPECT_EQ(f.bytes.at(0x2C), 0x3C);
    EXPECT_EQ(f.bytes.at(0x2D), 0x1F);
    EXPECT_EQ(board->msrs.at(0xC001001F), ~uint64_t{0});
    EXPECT_EQ(board->indexedPair.reg, 0x60);
    EXPECT_EQ(board->indexedPair.busyReads, 3u);
    EXPECT_EQ(board->indexedPair.registers.at(0x1234), 0xCAFEu);
    EXPECT_EQ(board->cmos.registers.at(0x90), 0x12);
    // With no [acpi] section, no ACPI tables are built.
    EXPECT_FALSE(board->firmware.acpi);
}

struct Faulty {
    std::string text;
    // Matched as a substring, so cases may leave out the file name and line number.
    std::string expected; // the message, after the file name and line
};

// Worked numbers behind some cases. A RAM size of 20000000h covers an ECAM base of 10000000h. Two
// NVRAM variable bytes of name "AB" take 6 bytes as UTF-16 with a terminator, plus 3 bytes of
// data, giving 9 > 8. Tables at EF800h need 4 KiB, reaching F0800h past a block at F0000h. A block
// at F0000h reaches past F0020h and F0030h.
TEST(BoardFile, FaultsAreRefusedWithOneClearMessage) {
    // Lengths are counted in bytes, not characters: the accented model has 24 characters but 35
    // UTF-8 bytes, past the 32 allowed. A long value is quoted up to 60 characters and then "...".
    // Array entries are named by their index from 0.
    const Faulty cases[] = {
        {"[firmware]\nmodle = \"X\"\nmodel = \"X\"\n", "boards/test.toml:2: firmware.modle: unknown key"},
        {"colour = true\n", "boards/test.toml:1: colour: unknown key"},
        {"[firmware]\nmajor = 1\n", "boards/test.toml:1: firmware.model: missing"},
        {"[firmware]\nmodel = 5\n", "boards/test.toml:2: firmware.model: expected a string, found an integer"},
        {"[firmware]\nmodel = \"X\"\nmajor = 256\n",
         "boards/test.toml:3: firmware.major: 0x100 is out of range (0 to 255)"},
        {"[firmware]\nmodel = \"123456789012345678901234567890123\"\n",
         "firmware.model: \"123456789012345678901234567890123\" is longer than 32 bytes"},
        {"[firmware]\nmodel = \"caf\u00E9 \u00E9t\u00E9 \u00E9t\u00E9 \u00E9t\u00E9 \u00E9t\u00E9 \u00E9t\u00E9\"\n",
         "firmware.model: \"caf\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9 "
         "\xC3\xA9t\xC3\xA9\" is longer than 32 bytes"},
        {"[firmware]\nmodel = \"A\\u0000B\"\n", "firmware.model: \"A\\0B\" holds a NUL character"},
        {"[firmware]\nmodel = \"" + std::string(70, 'M') + "\\n\"\n",
         "firmware.model: \"" + std::string(60, 'M') + "...\" is longer than 32 bytes"},
        {"[[nvram.variable]]\nname = \"" + std::string(512, 'N') +
             "\"\nguid = \"EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9\"\ndata = [1]\n",
         "nvram.variable[0].name: longer than 511 characters"},
        {"[[memory]]\naddress = 0xE0000\nfile = \"/dev/zero\"\n",
         "memory[0].file: \"/dev/zero\" is not a regular file"},
        {"[firmware]\nmodel = \"X\"\naddress = 0xD0000\n",
         "firmware.address: 0xD0000 is out of range (0xE0000 to 0xFFFC0)"},
        {"[firmware]\nmodel = \"X\"\ndate = \"2026-13-01\"\n", "firmware.date: month or day out of range"},
        {"[firmware]\nmodel = \"X\"\ndate = \"4 Sept\"\n", "firmware.date: \"4 Sept\" is not a date"},
        {"[firmware]\nmodel = \"X\"\nphase = \"\"\n", "firmware.phase: must be one character"},
        {"[firmware]\nmodel = \"X\"\nbad_checksum = 1\n",
         "firmware.bad_checksum: expected true or false, found an integer"},
        {"[acpi]\nrsdp_revision = 1\n", "acpi.rsdp_revision: must be 0 or 2"},
        {"[acpi]\ntables_address = 0xA0000\n", "acpi.tables_address: the tables need 4 KiB of RAM or ROM there"},
        {"[acpi]\nrsdp_address = 0xF0008\n", "acpi.rsdp_address: must be a multiple of 16"},
        {"[smi]\nset_status = [0x87, 300]\n", "smi.set_status[1]: 0x12C is out of range (0 to 255)"},
        {"[smi]\nset_status = 0x87\n", "smi.set_status: expected an array of integers, found an integer"},
        {"[video]\ncolor_adapter = false\n", "video.color_adapter: unknown key"},
        {"[[memory]]\naddress = 0xE0000\nfile = \"missing.bin\"\n", "memory[0].file: cannot read"},
        {"[[memory]]\nfile = \"missing.bin\"\n", "memory[0].address: missing"},
        {"ram = 0x100000\n", "ram: 0x100000 is out of range"},
        {"[[pci.function]]\ndevice = 32\nvendor_id = 1\n", "pci.function[0].device: 32 is out of range (0 to 31)"},
        {"[[pci.function]]\nvendor_id = 1\n[[pci.function]]\nvendor_id = 2\n",
         "pci.function[1].function: bus, device and function given twice"},
        {"[pci]\necam_base = 0xE0001000\n", "pci.ecam_base: must be a multiple of 1 MiB"},
        {"[[cpu.msr]]\nindex = 0x10\nvalue = -1\n", "cpu.msr[0].value: must not be negative"},
        {"[[cpu.msr]]\nindex = 0x10\nvalue = \"12\"\n", "cpu.msr[0].value: \"12\" is not a hexadecimal value"},
        {"[pci.indexed_pair]\nreg = 0x62\n", "pci.indexed_pair.reg: must be a multiple of 4"},
        {"[cmos]\nupper_bank_port = 0x70\n", "cmos.upper_bank_port: must be 0x72, 0x74 or 0"},
        {"[[nvram.variable]]\nname = \"A\"\nguid = \"nope\"\ndata = [1]\n",
         "nvram.variable[0].guid: missing or not of the form"},
        {"[[nvram.variable]]\nname = \"A\"\nguid = \"EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9\"\n",
         "nvram.variable[0].data: give exactly one of data and file"},
        {"[firmware\nmodel = \"X\"\n", "boards/test.toml:1: "},
        // Values that load but cannot work.
        {"[firmware]\nmodel = \"X\"\ndate = \"-001-01-01\"\n", "firmware.date: \"-001-01-01\" is not a date"},
        {"[acpi]\nsmi_command_port = 0x92\n", "acpi.smi_command_port: 0x92 belongs to the A20 gate and fast reset"},
        {"[smi]\nport = 0x71\n", "smi.port: 0x71 belongs to the CMOS"},
        {"[smi]\nport = 0xCFC\n", "smi.port: 0xCFC belongs to the PCI configuration ports"},
        {"[pci]\necam_base = 0\n", "pci.ecam_base: the configuration window would overlap RAM"},
        {"ram = 0x20000000\n[pci]\necam_base = 0x10000000\n",
         "pci.ecam_base: the configuration window would overlap RAM"},
        {"[nvram]\ncapacity = 8\n[[nvram.variable]]\nname = \"AB\"\nguid = \"EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9\"\n"
         "data = [1, 2, 3]\n",
         "nvram.capacity: the variables take 9 bytes (names and data), more than 8"},
        {"[[firmware]]\nmodel = \"X\"\naddress = 0xF0000\n[[firmware]]\nmodel = \"Y\"\naddress = 0xF0020\n",
         "firmware: the information block at 0xF0020 overlaps the one at 0xF0000"},
        {"[firmware]\nmodel = \"X\"\naddress = 0xF0000\n[acpi]\nrsdp_address = 0xF0030\n",
         "acpi: the RSDP at 0xF0030 overlaps the information block at 0xF0000"},
        {"[firmware]\nmodel = \"X\"\naddress = 0xF0000\n[acpi]\nrsdp_address = 0xE0000\ntables_address = 0xEF800\n",
         "acpi: the tables at 0xEF800 overlap the information block at 0xF0000"},
    };
    for (const Faulty& c : cases) {
        std::string error = Refusal(c.text);
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nfor:\n" << c.text;
        // rfind at position 0 is a prefix test: each message must begin with the file name and
        // then stay on one line.
        EXPECT_EQ(error.rfind("boards/test.toml", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

// Texts that would take the TOML parser too deep, or hold too many keys,
// are refused by the limits before it sees them; dots, brackets and equals
// signs inside strings and comments count for nothing.
TEST(BoardFile, DeepAndLargeTextsAreRefusedByTheLimits) {
    // Builds a text by repeating part the given number of times.
    auto repeat = [](const std::string& part, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i) text += part;
        return text;
    };
    struct Case {
        std::string what, text, error;
    } cases[] = {
        {"a key of 45,000 parts", "x" + repeat(".x", 45000) + " = 1\n",
         "boards/test.toml:1: a dotted key or table header of more than 32 parts (the limit of a board file)"},
        {"a key of 33 parts", "\n\nx" + repeat(".x", 32) + " = 1\n",
         "boards/test.toml:3: a dotted key or table header of more than 32 parts (the limit of a board file)"},
        {"a table header of 45,000 parts", "[x" + repeat(".x", 45000) + "]\n",
         "boards/test.toml:1: a dotted key or table header of more than 32 parts (the limit of a board file)"},
        {"arrays nested 50,000 deep", "x = " + repeat("[", 50000) + "\n",
         "boards/test.toml:1: arrays, inline tables or brackets nested more than 32 deep (the limit of a board file)"},
        {"inline tables nested 33 deep", "x = " + repeat("{a = ", 33) + "1" + repeat("}", 33) + "\n",
         "boards/test.toml:1: arrays, inline tables or brackets nested more than 32 deep (the limit of a board file)"},
        {"70,000 keys", repeat("[[cpu.msr]]\nindex = 1\n", 70000),
         "boards/test.toml:131074: more than 65536 keys (the limit of a board file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Refusal(c.text), c.error);
    }
    // Within the limits: strings and comments full of what they count, and
    // a key of 32 parts; refused by the board reader (x is no board key).
    const std::string quiet = "name = \"" + repeat("a.[{=", 100) + "\" # " + repeat(".[{=", 100) + "\nx" +
                              repeat(".x", 31) + " = '''\n" + repeat("[.=", 100) + "'''\n";
    std::string error = Refusal(quiet);
    // The text must get past the limits and be refused by the board reader itself.
    EXPECT_EQ(error.find("the limit of a board file"), std::string::npos) << error;
    EXPECT_NE(error, "");
}

// Two 16-byte images at E0000h and E0010h only touch, so they load. A third at E0008h overlaps the
// first and is refused under its index, memory[2].
TEST(BoardFile, MemoryImagesMayNotOverlap) {
    fs::path folder = fs::path(TOLVEX_BINARY_DIR) / "board-file-tests";
    fs::create_directories(folder);
    std::ofstream(folder / "sixteen.bin", std::ios::binary) << std::string(16, '\x55');
    std::string text = "[[memory]]\naddress = 0xE0000\nfile = \"sixteen.bin\"\n"
                       "[[memory]]\naddress = 0xE0010\nfile = \"sixteen.bin\"\n";
    std::string error;
    EXPECT_TRUE(ParseBoardText(text, "boards/test.toml", folder, error)) << error;
    text += "[[memory]]\naddress = 0xE0008\nfile = \"sixteen.bin\"\n";
    // Refusal runs twice here; the second run only supplies the message for a failure.
    EXPECT_NE(Refusal(text, folder).find("memory[2].address: the image overlaps the one at 0xE0000"), std::string::npos)
        << Refusal(text, folder);
}

TEST(BoardFile, NotARegularFileIsRefusedBeforeReading) {
    std::string error;
    // The boards directory and /dev/zero are both refused on their file type, without being read.
    EXPECT_FALSE(LoadBoardFile(kBoards, error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
    EXPECT_FALSE(LoadBoardFile("/dev/zero", error));
    EXPECT_EQ(error, "/dev/zero is not a regular file");
}

TEST(BoardFile, MissingFileIsNamed) {
    std::string error;
    // The error must name the missing file.
    EXPECT_FALSE(LoadBoardFile(kBoards / "no-such-board.toml", error));
    EXPECT_NE(error.find("no-such-board.toml"), std::string::npos) << error;
}

// Field offsets in the block. The model starts at byte 10 and may fill 32 bytes, through 41. Minor
// is at 44. The year is at 46–47, low byte first. Month is at 48 and day at 49. The tag starts at
// 50 with a NUL after it, and minMinor is at 56. All bytes must sum to 0 modulo 256.
TEST(InfoBlock, LayoutAndChecksum) {
    InfoBlockConfig config;
    config.model = "DEMO-B450M";
    config.minor = 5;
    config.year = 2026;
    config.month = 9;
    config.day = 4;
    config.tag = "DEMO";
    config.minMinor = 3;
    std::array<uint8_t, kInfoBlockSize> block = BuildInfoBlock(config);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 8), "$CN1368$");
    EXPECT_EQ(block[8], 2);
    EXPECT_EQ(block[9], 64);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&block[10])), "DEMO-B450M");
    EXPECT_EQ(block[42], 'P');
    EXPECT_EQ(block[44], 5);
    EXPECT_EQ(block[45], '0');
    EXPECT_EQ(block[46], 0xEA); // 2026 = 07EAh
    EXPECT_EQ(block[47], 0x07);
    EXPECT_EQ(block[48], 9);
    EXPECT_EQ(block[49], 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&block[50]), 5), std::string("DEMO\0", 5));
    EXPECT_EQ(block[56], 3);
    uint8_t sum = 0;
    for (uint8_t b : block) sum = static_cast<uint8_t>(sum + b);
    EXPECT_EQ(sum, 0);

    config.badChecksum = true;
    // A 32-byte model reaches byte 41 and leaves byte 42 untouched, while badChecksum makes the
    // byte sum nonzero.
    config.model = std::string(32, 'M'); // fills the field, no terminator
    block = BuildInfoBlock(config);
    sum = 0;
    for (uint8_t b : block) sum = static_cast<uint8_t>(sum + b);
    EXPECT_NE(sum, 0);
    EXPECT_EQ(block[41], 'M');
    EXPECT_EQ(block[42], 'P');
}

} // namespace
} // namespace sim
