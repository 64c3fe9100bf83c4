/*
 * Turns a TOML board description into a Board, checking each value's range and where the firmware
 * pieces sit in simulated memory. LoadBoardFile checks the file's type and size, reads its text
 * and passes it to ParseBoardText. ParseBoardText applies the TOML limits, parses the text and
 * hands the table to ReadBoard, which reads the top-level keys and then each section through its
 * own reader, each working through a TomlFields view of its table. A failed check calls Fail, and
 * the code after each such call relies on Fail not returning; ParseBoardText catches
 * BoardFileError and turns it into the escaped error text.
 */
#include "sim/board/BoardFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "host/HexText.h"
#include "host/ShownText.h"
#include "host/Ucs2Text.h"
#include "sim/board/TomlFields.h"
#include "sim/board/TomlLimits.h"
#include "sim/firmware/InfoBlock.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// Upper bounds for fields stored in 8-, 16- and 32-bit members, so the narrowing casts after each
// Integer call keep the value unchanged.
constexpr int64_t kU8 = 0xFF, kU16 = 0xFFFF, kU32 = 0xFFFFFFFF;
// The ROM area runs from E0000h up to the 1 MiB mark and the legacy hole starts at A0000h, so
// A0000h-DFFFFh is never backed.
constexpr uint32_t kRomBase = 0xE0000, kRomEnd = 0x100000, kHoleBase = 0xA0000;
// RAM may be 2 MiB to 3 GiB (C0000000h); the 2 MiB minimum means RAM from 1 MiB upward always
// exists.
constexpr int64_t kMinRam = 2 << 20, kMaxRam = 0xC0000000;
// Caps image files and the board file itself at 16 MiB, checked before anything is allocated or
// read.
constexpr int64_t kMaxImageBytes = 16 << 20;
constexpr int64_t kMaxNvramCapacity = 16 << 20;
constexpr uint64_t kAcpiTablesRoom = 0x1000; // more than the largest set of tables needs

// What a board file's reading needs besides its tables.
struct Reading {
    // Relative image and variable file names are resolved against this folder.
    fs::path folder;
    // The board's RAM size, the upper bound that IsBackedMemory uses, so ram must be read before
    // any placement check.
    uint32_t ramBytes = 0;
};

// True when [address, address + size) lies wholly in RAM below the legacy
// hole, in RAM from 1 MiB, or in the ROM area.
bool IsBackedMemory(uint64_t address, uint64_t size, uint32_t ramBytes) {
    // The end is computed in 64 bits so a range near 4 GiB cannot wrap: FFFFF000h with 2000h bytes
    // ends at 100001000h and fails all three tests. A range reaching across a boundary fails too,
    // such as 9F000h with 2000h bytes, which ends at A1000h.
    uint64_t end = address + size;
    return end <= kHoleBase || (address >= kRomBase && end <= kRomEnd) || (address >= kRomEnd && end <= ramBytes);
}

std::vector<uint8_t> ReadImageFile(TomlFields& fields, const std::string& key, const Reading& reading) {
    // Names are limited to 4096 bytes of text; an absolute path is used as given, any other is
    // taken relative to the board file's folder.
    std::optional<std::string> name = fields.Text(key, 4096);
    if (!name) fields.Fail(key, "missing");
    fs::path file = fs::path(*name).is_absolute() ? fs::path(*name) : reading.folder / *name;
    std::error_code error;
    // A status error such as a missing file is not reported here; the file_size call below then
    // fails and reports it with the system's message. Directories and other non-regular files are
    // refused before opening, since a FIFO or device could block the read.
    fs::file_status type = fs::status(file, error);
    if (!error && fs::is_directory(type))
        fields.Fail(key, *fields.Node(key), "\"" + file.string() + "\" is a directory");
    if (!error && !fs::is_regular_file(type)) {
        fields.Fail(key, *fields.Node(key), "\"" + file.string() + "\" is not a regular file");
    }
    uintmax_t size = fs::file_size(file, error);
    if (error) fields.Fail(key, *fields.Node(key), "cannot read \"" + file.string() + "\" (" + error.message() + ")");
    // Checked before the buffer is sized, so at most 16 MiB is allocated.
    if (size > static_cast<uintmax_t>(kMaxImageBytes))
        fields.Fail(key, *fields.Node(key), "\"" + file.string() + "\" is larger than 16 MiB");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    // A short read, for instance of a file that shrank after its size was taken, fails here.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        fields.Fail(key, *fields.Node(key), "cannot read \"" + file.string() + "\" (" + std::strerror(errno) + ")");
    }
    return bytes;
}

// An absent key gives the fallback. An empty string gives '\0' only where emptyAllowed holds, so
// revision = "" stores 0 while phase = "" fails. Longer text is left to Text's limit of 1.
char OneCharacter(TomlFields& fields, const std::string& key, char fallback, bool emptyAllowed) {
    std::optional<std::string> text = fields.Text(key, 1);
    if (!text) return fallback;
    if (text->empty() && !emptyAllowed) fields.Fail(key, *fields.Node(key), "must be one character");
    return text->empty() ? '\0' : (*text)[0];
}

// Half-open ranges in 64 bits: a block at F0000h of 10h bytes and one at F0010h only touch, since
// F0010h < F0010h is false.
bool Overlap(uint64_t a, uint64_t aSize, uint64_t b, uint64_t bSize) { return a < b + bSize && b < a + aSize; }

// The ports other devices of the PC answer: a write of EFh there would reach
// them (port 92h resets the machine), not a handler.
void CheckSmiPort(TomlFields& fields, const std::string& key) {
    // The caller's Integer call has already checked the range; a missing or non-integer node
    // returns here without a message. The range 70h-75h covers the CMOS index and data ports and
    // both upper-bank choices.
    const toml::node* node = fields.Node(key);
    std::optional<int64_t> port = node == nullptr ? std::nullopt : node->value<int64_t>();
    if (!port) return;
    struct Owner {
        int64_t first, last;
        const char* device;
    };
    const Owner owners[] = {{0x61, 0x61, "the refresh port"},
                            {0x70, 0x75, "the CMOS"},
                            {0x92, 0x92, "the A20 gate and fast reset"},
                            {0x3DA, 0x3DA, "the colour adapter"},
                            {0xCF8, 0xCFF, "the PCI configuration ports"}};
    for (const Owner& owner : owners) {
        if (*port >= owner.first && *port <= owner.last) {
            fields.Fail(key, *node, host::HexLiteral(static_cast<uint64_t>(*port)) + " belongs to " + owner.device);
        }
    }
}

void ReadDate(TomlFields& fields, InfoBlockConfig& block) {
    const toml::node* node = fields.Node("date");
    if (node == nullptr) return;
    // The date may be a TOML local date or a string. A string must yield exactly three numbers
    // with nothing after (trailing text makes %c a fourth conversion), be ten characters long and
    // start with a digit: "2026-09-04" passes, "2026-09-04Z" fails. Any other node type leaves
    // date empty and fails below.
    std::optional<toml::date> date = node->value_exact<toml::date>();
    if (const toml::value<std::string>* text = node->as_string()) {
        unsigned year = 0, month = 0, day = 0;
        char end = 0;
        if (std::sscanf(text->get().c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &end) == 3 &&
            text->get().size() == 10 && std::isdigit(static_cast<unsigned char>(text->get()[0]))) {
            date = toml::date{static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
        } else {
            fields.Fail("date", *node, "\"" + text->get() + "\" is not a date of the form YYYY-MM-DD");
        }
    }
    if (!date) fields.Fail("date", *node, "expected a date such as \"2026-09-04\"");
    // Month 1-12 and day 1-31 are the only checks on the values.
    if (date->month < 1 || date->month > 12 || date->day < 1 || date->day > 31) {
        fields.Fail("date", *node, "month or day out of range");
    }
    block.year = date->year;
    block.month = date->month;
    block.day = date->day;
}

// Takes the table by value, and every field but model falls back to the InfoBlockConfig default.
// The address bound keeps the whole block inside the ROM, ending at or before 100000h; a missing
// tag becomes empty.
InfoBlockConfig ReadInfoBlock(TomlFields fields) {
    InfoBlockConfig block;
    std::optional<std::string> model = fields.Text("model", 32);
    if (!model) fields.Fail("model", "missing (every information block needs a model)");
    block.model = *model;
    block.phase = OneCharacter(fields, "phase", block.phase, false);
    block.major = static_cast<uint8_t>(fields.Integer("major", 0, kU8, block.major));
    block.minor = static_cast<uint8_t>(fields.Integer("minor", 0, kU8, block.minor));
    block.revision = OneCharacter(fields, "revision", block.revision, true);
    ReadDate(fields, block);
    block.tag = fields.Text("tag", 5).value_or("");
    block.minMajor = static_cast<uint8_t>(fields.Integer("min_major", 0, kU8, block.minMajor));
    block.minMinor = static_cast<uint8_t>(fields.Integer("min_minor", 0, kU8, block.minMinor));
    block.address = static_cast<uint32_t>(fields.Integer("address", kRomBase, kRomEnd - kInfoBlockSize, block.address));
    block.badChecksum = fields.Flag("bad_checksum", false);
    fields.Finish();
    return block;
}

std::vector<InfoBlockConfig> ReadInfoBlocks(TomlFields& root) {
    std::vector<InfoBlockConfig> blocks;
    const toml::node* node = root.Node("firmware");
    if (node == nullptr) return blocks;
    // [[firmware]] gives several blocks in file order, and a single [firmware] table gives one.
    if (node->is_array_of_tables()) {
        for (TomlFields& block : root.Tables("firmware")) blocks.push_back(ReadInfoBlock(block));
    } else {
        std::optional<TomlFields> block = root.Table("firmware");
        blocks.push_back(ReadInfoBlock(*block));
    }
    return blocks;
}

std::optional<AcpiConfig> ReadAcpi(TomlFields& root, const Reading& reading) {
    std::optional<TomlFields> fields = root.Table("acpi");
    // No [acpi] table means no ACPI at all (nullopt), unlike the SMI and NVRAM readers, which keep
    // their defaults.
    if (!fields) return std::nullopt;
    AcpiConfig acpi;
    acpi.smiCommandPort = static_cast<uint16_t>(fields->Integer("smi_command_port", 0, kU16, acpi.smiCommandPort));
    CheckSmiPort(*fields, "smi_command_port");
    // The revision is read in the range 0-2 and 1 is refused, so only 0 and 2 pass. It is read
    // before the address because the RSDP's size, 20 or 36 bytes, bounds how high the RSDP may
    // sit.
    std::optional<int64_t> revision = fields->Integer("rsdp_revision", 0, 2);
    if (revision && *revision == 1) fields->Fail("rsdp_revision", *fields->Node("rsdp_revision"), "must be 0 or 2");
    acpi.rsdpRevision = static_cast<uint8_t>(revision.value_or(acpi.rsdpRevision));
    uint32_t rsdpSize = acpi.rsdpRevision == 0 ? 20 : 36;
    // With revision 2 the highest allowed address is 100000h - 36 = FFFDCh; with the 16-byte
    // alignment below, the last usable one is FFFD0h.
    acpi.rsdpAddress =
        static_cast<uint32_t>(fields->Integer("rsdp_address", kRomBase, kRomEnd - rsdpSize, acpi.rsdpAddress));
    if (acpi.rsdpAddress % 16 != 0)
        fields->Fail("rsdp_address", *fields->Node("rsdp_address"), "must be a multiple of 16");
    // The tables need a full 4 KiB of backed memory: 9F800h is refused, since 9F800h + 1000h =
    // A0800h runs into the hole.
    if (std::optional<int64_t> tables = fields->Integer("tables_address", 0, kU32)) {
        if (!IsBackedMemory(static_cast<uint64_t>(*tables), kAcpiTablesRoom, reading.ramBytes)) {
            fields->Fail("tables_address", *fields->Node("tables_address"),
                         "the tables need 4 KiB of RAM or ROM there");
        }
        acpi.tablesAddress = static_cast<uint32_t>(*tables);
    }
    acpi.facp = fields->Flag("facp", acpi.facp);
    acpi.ssdtCount = static_cast<uint8_t>(fields->Integer("ssdt_count", 0, 8, acpi.ssdtCount));
    acpi.oemId = fields->Text("oem_id", 6).value_or(acpi.oemId);
    fields->Finish();
    return acpi;
}

SmiConfig ReadSmi(TomlFields& root) {
    SmiConfig smi;
    std::optional<TomlFields> fields = root.Table("smi");
    // Without an [smi] table the defaults stand. A given port is checked against the ports other
    // devices own, and each status code given is appended to its list.
    if (!fields) return smi;
    if (std::optional<int64_t> port = fields->Integer("port", 0, kU16)) smi.port = static_cast<uint16_t>(*port);
    CheckSmiPort(*fields, "port");
    smi.handler = fields->Flag("handler", smi.handler);
    for (int64_t code : fields->Integers("set_status", 0, kU8)) smi.setStatus.push_back(static_cast<uint8_t>(code));
    for (int64_t code : fields->Integers("get_status", 0, kU8)) smi.getStatus.push_back(static_cast<uint8_t>(code));
    fields->Finish();
    return smi;
}

// Each [[memory]] entry needs an address and a file. The file is read first because its size
// decides whether the image fits in backed memory.
std::vector<MemoryImage> ReadMemoryImages(TomlFields& root, const Reading& reading) {
    std::vector<MemoryImage> images;
    for (TomlFields& fields : root.Tables("memory")) {
        std::optional<int64_t> address = fields.Integer("address", 0, kU32);
        if (!address) fields.Fail("address", "missing");
        MemoryImage image{static_cast<uint32_t>(*address), ReadImageFile(fields, "file", reading)};
        if (!IsBackedMemory(image.address, image.bytes.size(), reading.ramBytes)) {
            fields.Fail("address", *fields.Node("address"),
                        "the image (" + std::to_string(image.bytes.size()) +
                            " bytes) does not lie wholly in RAM or ROM");
        }
        // Each image is compared with those already accepted, so every pair is checked once and
        // the message names the earlier image.
        for (const MemoryImage& other : images) {
            if (Overlap(image.address, image.bytes.size(), other.address, other.bytes.size())) {
                fields.Fail("address", *fields.Node("address"),
                            "the image overlaps the one at " + host::HexLiteral(other.address));
            }
        }
        fields.Finish();
        images.push_back(std::move(image));
    }
    return images;
}

std::vector<uint8_t> ReadBytes(TomlFields& fields, const std::string& key) {
    std::vector<uint8_t> bytes;
    // Each element must be an integer from 0 to FFh.
    for (int64_t value : fields.Integers(key, 0, kU8)) bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

NvramConfig ReadNvram(TomlFields& root, const Reading& reading) {
    NvramConfig nvram;
    std::optional<TomlFields> fields = root.Table("nvram");
    // Without an [nvram] table the default NvramConfig is used.
    if (!fields) return nvram;
    nvram.capacity = static_cast<uint32_t>(fields->Integer("capacity", 0, kMaxNvramCapacity, nvram.capacity));
    std::set<std::pair<std::u16string, host::Guid>> seen;
    for (TomlFields& v : fields->Tables("variable")) {
        NvramVariable variable;
        // Up to 511 characters (UTF-16 units), each up to 3 bytes of UTF-8.
        std::optional<std::string> name = v.Text("name", 511 * 3);
        if (!name) v.Fail("name", "missing");
        // Names are stored as UTF-16 units. Text that does not convert, an empty name or one
        // containing '/' is refused, and a name over 511 units fails even if its UTF-8 fit the
        // byte limit.
        std::optional<std::u16string> wide = host::Ucs2FromUtf8(*name);
        if (!wide || wide->empty() || wide->find(u'/') != std::u16string::npos) {
            v.Fail("name", *v.Node("name"), "not a variable name (one or more characters, no '/')");
        }
        if (wide->size() > 511) v.Fail("name", *v.Node("name"), "longer than 511 characters");
        variable.name = *wide;
        std::optional<std::string> guidText = v.Text("guid", 36);
        std::optional<host::Guid> guid = guidText ? host::ParseGuid(*guidText) : std::nullopt;
        if (!guid) v.Fail("guid", "missing or not of the form 8-4-4-4-12 hexadecimal digits");
        variable.guid = *guid;
        variable.attributes = static_cast<uint32_t>(v.Integer("attributes", 0, kU32, variable.attributes));
        bool hasData = v.Node("data") != nullptr, hasFile = v.Node("file") != nullptr;
        // hasData == hasFile catches both the case where neither key is given and the case where
        // both are.
        if (hasData == hasFile) v.Fail("data", "give exactly one of data and file");
        variable.data = hasData ? ReadBytes(v, "data") : ReadImageFile(v, "file", reading);
        // Duplicates are keyed on the name and GUID together, so the same name under two GUIDs is
        // accepted.
        if (!seen.insert({variable.name, variable.guid}).second)
            v.Fail("name", *v.Node("name"), "variable given twice");
        v.Finish();
        nvram.variables.push_back(std::move(variable));
    }
    uint64_t used = 0;
    // Each variable costs its name in UTF-16 plus a two-byte terminator, then its data: "Boot"
    // with 10 data bytes takes (4 + 1) * 2 + 10 = 20 bytes. The total is checked once, after every
    // variable is read.
    for (const NvramVariable& v : nvram.variables) used += (v.name.size() + 1) * 2 + v.data.size();
    if (used > nvram.capacity) {
        fields->Fail("capacity", "the variables take " + std::to_string(used) + " bytes (names and data), more than " +
                                     std::to_string(nvram.capacity));
    }
    fields->Finish();
    return nvram;
}

PciFunctionConfig ReadPciFunction(TomlFields& fields) {
    PciFunctionConfig function;
    // Bus, device and function default to 0, with device limited to 0-31 and function to 0-7.
    function.bus = static_cast<uint8_t>(fields.Integer("bus", 0, kU8, 0));
    function.device = static_cast<uint8_t>(fields.Integer("device", 0, 31, 0));
    function.function = static_cast<uint8_t>(fields.Integer("function", 0, 7, 0));
    // vendor_id is required, and FFFFh is excluded because PCI configuration reads return it where
    // no function exists.
    std::optional<int64_t> vendor = fields.Integer("vendor_id", 0, kU16 - 1);
    if (!vendor) fields.Fail("vendor_id", "missing");
    function.vendorId = static_cast<uint16_t>(*vendor);
    function.deviceId = static_cast<uint16_t>(fields.Integer("device_id", 0, kU16, 0));
    function.classCode = static_cast<uint8_t>(fields.Integer("class", 0, kU8, 0));
    function.subclass = static_cast<uint8_t>(fields.Integer("subclass", 0, kU8, 0));
    function.progIf = static_cast<uint8_t>(fields.Integer("prog_if", 0, kU8, 0));
    function.revision = static_cast<uint8_t>(fields.Integer("revision", 0, kU8, 0));
    function.multiFunction = fields.Flag("multi_function", false);
    // Stores a 16-bit value little-endian: putWord(0x2C, 0x1234) sets bytes[2Ch] = 34h and
    // bytes[2Dh] = 12h.
    auto putWord = [&](uint16_t offset, int64_t value) {
        function.bytes[offset] = static_cast<uint8_t>(value);
        function.bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
    };
    if (std::optional<int64_t> id = fields.Integer("subsystem_vendor_id", 0, kU16)) putWord(0x2C, *id);
    if (std::optional<int64_t> id = fields.Integer("subsystem_id", 0, kU16)) putWord(0x2E, *id);
    // Config runs are applied after the subsystem IDs and in file order, so a run covering 2Ch-2Fh
    // overwrites those IDs and a later run overwrites an earlier one. Offsets start at 10h, so the
    // first 16 bytes are out of reach of runs.
    for (TomlFields& run : fields.Tables("config")) {
        // A missing offset becomes -1 so it can be told apart from any allowed value.
        int64_t offset = run.Integer("offset", 0x10, 0xFFF).value_or(-1);
        if (offset < 0) run.Fail("offset", "missing");
        std::vector<uint8_t> bytes = ReadBytes(run, "bytes");
        // A run may end exactly at 1000h but not beyond: offset FFEh with 3 bytes ends at 1001h
        // and fails.
        if (offset + static_cast<int64_t>(bytes.size()) > 0x1000) {
            run.Fail("bytes", *run.Node("bytes"), "runs past the 4 KiB configuration space");
        }
        for (size_t i = 0; i < bytes.size(); ++i) function.bytes[static_cast<uint16_t>(offset + i)] = bytes[i];
        run.Finish();
    }
    fields.Finish();
    return function;
}

void ReadIndexedPair(TomlFields& fields, IndexedPairConfig& pair) {
    // reg is optional and must be a dword-aligned offset from 40h to FF8h; without it the
    // IndexedPairConfig default stays.
    if (std::optional<int64_t> reg = fields.Integer("reg", 0x40, 0xFF8)) {
        if (*reg % 4 != 0) fields.Fail("reg", *fields.Node("reg"), "must be a multiple of 4");
        pair.reg = static_cast<uint16_t>(*reg);
    }
    pair.busyReads = static_cast<uint32_t>(fields.Integer("busy_reads", 0, 1000000, pair.busyReads));
    pair.neverDone = fields.Flag("never_done", pair.neverDone);
    // Each register entry needs an index, and a repeated index replaces the earlier value.
    for (TomlFields& r : fields.Tables("register")) {
        std::optional<int64_t> index = r.Integer("index", 0, kU32);
        if (!index) r.Fail("index", "missing");
        pair.registers[static_cast<uint32_t>(*index)] = static_cast<uint32_t>(r.Integer("value", 0, kU32, 0));
        r.Finish();
    }
    fields.Finish();
}

void ReadPci(TomlFields& root, Board& board) {
    std::optional<TomlFields> fields = root.Table("pci");
    if (!fields) return;
    // ecam_base must be aligned to 1 MiB and lie at or above the RAM size read earlier: with 2 MiB
    // of RAM, 100000h is refused and 200000h accepted. As RAM is at least 2 MiB, the window never
    // lands below 1 MiB.
    if (std::optional<int64_t> base = fields->Integer("ecam_base", 0, 0xF0000000)) {
        if (*base % 0x100000 != 0) fields->Fail("ecam_base", *fields->Node("ecam_base"), "must be a multiple of 1 MiB");
        if (*base < board.ramBytes) {
            fields->Fail("ecam_base", *fields->Node("ecam_base"),
                         "the configuration window would overlap RAM (" + host::HexLiteral(board.ramBytes) + " bytes)");
        }
        board.ecamBase = static_cast<uint32_t>(*base);
    }
    if (std::optional<TomlFields> pair = fields->Table("indexed_pair")) ReadIndexedPair(*pair, board.indexedPair);
    // Each bus/device/function triple may appear only once.
    std::set<std::tuple<int, int, int>> seen;
    for (TomlFields& f : fields->Tables("function")) {
        PciFunctionConfig function = ReadPciFunction(f);
        if (!seen.insert({function.bus, function.device, function.function}).second) {
            f.Fail("function", "bus, device and function given twice");
        }
        board.pci.push_back(std::move(function));
    }
    fields->Finish();
}

// A missing value reads as 0. TOML integers are signed 64-bit, so values from 2^63 upward must be
// a string of 0x followed by 1 to 16 hex digits; the limit of 18 characters keeps stoull from
// overflowing. Every path that does not return a value ends in Fail.
uint64_t ReadMsrValue(TomlFields& fields) {
    const toml::node* node = fields.Node("value");
    if (node == nullptr) return 0;
    if (std::optional<int64_t> value = node->value_exact<int64_t>()) {
        if (*value < 0) fields.Fail("value", *node, "must not be negative (write large values as a \"0x...\" string)");
        return static_cast<uint64_t>(*value);
    }
    if (const toml::value<std::string>* text = node->as_string()) {
        const std::string& s = text->get();
        size_t used = 0;
        bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && s.size() <= 18 &&
                   s.find_first_not_of("0123456789abcdefABCDEF", 2) == std::string::npos;
        if (hex) return std::stoull(s.substr(2), &used, 16);
        fields.Fail("value", *node, "\"" + s + "\" is not a hexadecimal value such as \"0x8000000000000000\"");
    }
    fields.Fail("value", *node, "expected an integer or a \"0x...\" string");
}

void ReadCpu(TomlFields& root, Board& board) {
    std::optional<TomlFields> fields = root.Table("cpu");
    if (!fields) return;
    // Leaf numbers and MSR indexes must each be unique within their list, and a CPUID register
    // that is not given reads 0.
    std::set<uint32_t> leaves, msrs;
    for (TomlFields& f : fields->Tables("cpuid")) {
        CpuidLeaf leaf;
        std::optional<int64_t> number = f.Integer("leaf", 0, kU32);
        if (!number) f.Fail("leaf", "missing");
        leaf.leaf = static_cast<uint32_t>(*number);
        leaf.eax = static_cast<uint32_t>(f.Integer("eax", 0, kU32, 0));
        leaf.ebx = static_cast<uint32_t>(f.Integer("ebx", 0, kU32, 0));
        leaf.ecx = static_cast<uint32_t>(f.Integer("ecx", 0, kU32, 0));
        leaf.edx = static_cast<uint32_t>(f.Integer("edx", 0, kU32, 0));
        if (!leaves.insert(leaf.leaf).second) f.Fail("leaf", *f.Node("leaf"), "leaf given twice");
        f.Finish();
        board.cpuid.push_back(leaf);
    }
    for (TomlFields& f : fields->Tables("msr")) {
        std::optional<int64_t> index = f.Integer("index", 0, kU32);
        if (!index) f.Fail("index", "missing");
        if (!msrs.insert(static_cast<uint32_t>(*index)).second)
            f.Fail("index", *f.Node("index"), "register given twice");
        board.msrs[static_cast<uint32_t>(*index)] = ReadMsrValue(f);
        f.Finish();
    }
    fields->Finish();
}

void ReadCmos(TomlFields& root, Board& board) {
    std::optional<TomlFields> fields = root.Table("cmos");
    if (!fields) return;
    // upper_bank_port selects where the second CMOS bank answers: 72h, 74h, or 0 for no upper
    // bank; any other port is refused.
    if (std::optional<int64_t> port = fields->Integer("upper_bank_port", 0, kU16)) {
        if (*port != 0 && *port != 0x72 && *port != 0x74) {
            fields->Fail("upper_bank_port", *fields->Node("upper_bank_port"),
                         "must be 0x72, 0x74 or 0 (no upper bank)");
        }
        board.cmos.upperBankPort = static_cast<uint16_t>(*port);
    }
    board.cmos.updateStuck = fields->Flag("update_stuck", board.cmos.updateStuck);
    // Each register entry seeds one CMOS byte by index, and a repeated index replaces the earlier
    // value.
    for (TomlFields& f : fields->Tables("register")) {
        std::optional<int64_t> index = f.Integer("index", 0, kU8);
        if (!index) f.Fail("index", "missing");
        board.cmos.registers[static_cast<uint8_t>(*index)] = static_cast<uint8_t>(f.Integer("value", 0, kU8, 0));
        f.Finish();
    }
    fields->Finish();
}

// The information blocks, the RSDP and the ACPI tables each need their own
// bytes: one written over another would break it.
void CheckFirmwareLayout(TomlFields& root, const FirmwareConfig& firmware) {
    // Each block is compared with the blocks before it, then with the RSDP and the tables, and
    // finally the RSDP is compared with the tables. A revision 2 RSDP at F0000h covers
    // F0000h-F0023h, so tables at F0020h overlap it.
    for (size_t i = 0; i < firmware.blocks.size(); ++i) {
        uint32_t at = firmware.blocks[i].address;
        for (size_t k = 0; k < i; ++k) {
            if (Overlap(at, kInfoBlockSize, firmware.blocks[k].address, kInfoBlockSize)) {
                root.Fail("firmware", "the information block at " + host::HexLiteral(at) + " overlaps the one at " +
                                          host::HexLiteral(firmware.blocks[k].address));
            }
        }
        // Without ACPI only the block-against-block checks apply.
        if (!firmware.acpi) continue;
        uint32_t rsdpSize = firmware.acpi->rsdpRevision == 0 ? 20 : 36;
        if (Overlap(at, kInfoBlockSize, firmware.acpi->rsdpAddress, rsdpSize)) {
            root.Fail("acpi", "the RSDP at " + host::HexLiteral(firmware.acpi->rsdpAddress) +
                                  " overlaps the information block at " + host::HexLiteral(at));
        }
        if (firmware.acpi->tablesAddress &&
            Overlap(at, kInfoBlockSize, *firmware.acpi->tablesAddress, kAcpiTablesRoom)) {
            root.Fail("acpi", "the tables at " + host::HexLiteral(*firmware.acpi->tablesAddress) +
                                  " overlap the information block at " + host::HexLiteral(at));
        }
    }
    if (firmware.acpi && firmware.acpi->tablesAddress) {
        uint32_t rsdpSize = firmware.acpi->rsdpRevision == 0 ? 20 : 36;
        if (Overlap(firmware.acpi->rsdpAddress, rsdpSize, *firmware.acpi->tablesAddress, kAcpiTablesRoom)) {
            root.Fail("acpi", "the tables at " + host::HexLiteral(*firmware.acpi->tablesAddress) +
                                  " overlap the RSDP at " + host::HexLiteral(firmware.acpi->rsdpAddress));
        }
    }
}

Board ReadBoard(const toml::table& table, const std::string& origin, const fs::path& folder) {
    TomlFields root(table, origin, "");
    Board board;
    // The name falls back to the file's stem: origin boards/demo.toml gives demo.
    board.name = root.Text("name", 64).value_or(fs::path(origin).stem().string());
    // ram is read before any section because Reading, the image placement and the ECAM check all
    // depend on it.
    board.ramBytes = static_cast<uint32_t>(root.Integer("ram", kMinRam, kMaxRam, board.ramBytes));
    Reading reading{folder, board.ramBytes};

    board.firmware.blocks = ReadInfoBlocks(root);
    board.firmware.acpi = ReadAcpi(root, reading);
    board.firmware.smi = ReadSmi(root);
    // The layout check runs once the blocks, ACPI and SMI settings have been read, since it needs
    // their addresses.
    CheckFirmwareLayout(root, board.firmware);
    board.firmware.nvram = ReadNvram(root, reading);
    board.firmware.memory = ReadMemoryImages(root, reading);
    if (std::optional<TomlFields> video = root.Table("video")) {
        board.colourAdapter = video->Flag("colour_adapter", board.colourAdapter);
        video->Finish();
    }
    ReadPci(root, board);
    ReadCpu(root, board);
    ReadCmos(root, board);
    root.Finish();
    return board;
}

} // namespace

std::optional<Board> ParseBoardText(std::string_view text, const std::string& origin, const fs::path& folder,
                                    std::string& error) {
    // CheckTomlLimits runs on the raw text before parsing, and any message it returns ends the
    // reading.
    if (std::optional<std::string> passed = CheckTomlLimits(text, origin)) {
        error = host::EscapedText(*passed);
        return std::nullopt;
    }
    try {
        toml::table table = toml::parse(text, origin);
        return ReadBoard(table, origin, folder);
    } catch (const toml::parse_error& e) {
        std::ostringstream message;
        // Parse errors become "origin:line: description", and every message passes through
        // EscapedText. On success error is left untouched, and exception types other than these
        // two are not caught here.
        message << origin << ":" << e.source().begin.line << ": " << e.description();
        error = host::EscapedText(message.str());
    } catch (const BoardFileError& e) {
        error = host::EscapedText(e.what());
    }
    return std::nullopt;
}

std::optional<Board> LoadBoardFile(const fs::path& file, std::string& error) {
    // Checked before reading: a folder reads as nothing, a FIFO waits and a
    // device may never end.
    std::error_code status;
    // A status error such as a missing file skips these checks; opening then fails and errno's
    // text is reported.
    fs::file_status type = fs::status(file, status);
    if (!status && fs::is_directory(type)) {
        error = file.string() + " is a directory";
        return std::nullopt;
    }
    if (!status && !fs::is_regular_file(type)) {
        error = file.string() + " is not a regular file";
        return std::nullopt;
    }
    if (!status && fs::file_size(file, status) > static_cast<uintmax_t>(kMaxImageBytes)) {
        error = file.string() + ": the board file is larger than 16 MiB";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot open the board file (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The file's folder is passed so that files named in the board resolve beside the board file.
    return ParseBoardText(text.str(), file.string(), file.parent_path(), error);
}

} // namespace sim
