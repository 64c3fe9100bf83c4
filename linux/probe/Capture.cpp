/*
 * Copies what this PC shows into a folder: files of raw bytes plus a board.toml that describes
 * them. Capture pins itself to processor 0, then inside a ReadOnlySession reads the ROM area and
 * ACPI tables, PCI bus 0, CMOS, CPUID and an MSR, the video adapter and the SMI port, mostly
 * through the tool's hardware layer. After the session it copies sysfs ACPI tables under UEFI and
 * selected efivarfs variables. Each part writes into its own stream of a Board, and Writer records
 * every file written. board.toml is assembled last, with its sections in a fixed order and notes
 * on what was left out or where a RunEnd stopped the capture.
 */
#include "linux/probe/Capture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "base/Create.h"
#include "firmware/AcpiTables.h"
#include "host/HexText.h"
#include "host/NewFile.h"
#include "host/RunEnd.h"
#include "hw/HardwareAccess.h"
#include "hw/PciWalk.h"
#include "linux/BootMode.h"
#include "linux/ToolHardware.h"
#include "linux/probe/ReadOnlySession.h"
#include "linux/probe/UpperCmosBank.h"

namespace linuxpc {

namespace {

namespace fs = std::filesystem;

// Start plus length ends exactly at 1 MiB, so rom.bin covers E0000h-FFFFFh.
constexpr uint32_t kRomStart = 0xE0000;
constexpr uint32_t kRomLength = 0x20000;
constexpr uint64_t kOneMiB = 0x100000;
// board.ram starts at this 64 MiB and only grows.
constexpr uint64_t kMinRam = 0x4000000;
// Because this is a whole MiB, rounding a table end at or below it up to a MiB never passes it.
constexpr uint64_t kMaxRam = 0xC0000000; // the board file's limit
constexpr uint32_t kProcessorConfig = 0xC001001F;
constexpr int StatusC = 0x0C;
constexpr uint32_t kCpuidLeaves[] = {0x0, 0x1, 0x80000000, 0x80000001};
constexpr const char* kSysfsTables = "/sys/firmware/acpi/tables";
// A sysfs table longer than 16 MiB is skipped.
constexpr uintmax_t kMaxSysfsTable = 16 * 1024 * 1024;
// Variables the tool sets and its profile records read, by name prefix.
const char* const kVariablePrefixes[] = {"NoxELUtility-", "NOX_USER_DEF", "EzUserSetupNVSync-"};
// A variable file above 64 KiB, or shorter than its 4 attribute bytes, is left out.
constexpr uintmax_t kMaxVariableFile = 64 * 1024;

std::string ByteList(const uint8_t* bytes, size_t count) {
    std::string text = "[";
    // Each byte in HexLiteral form, comma-separated inside brackets, as a TOML array.
    for (size_t i = 0; i < count; ++i) text += (i ? ", " : "") + host::HexLiteral(bytes[i]);
    return text + "]";
}

class Writer {
public:
    Writer(const std::string& folder, CaptureResult& result) : folder_(folder), result_(result) {}
    // Each file is new and renamed into place: a link or a device at its
    // name in the folder is replaced, never written through.
    void File(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = (fs::path(folder_) / name).string();
        // A non-empty reason from NotReplaceable stops the capture before anything is written at
        // that name.
        if (std::string why = host::NotReplaceable(path); !why.empty()) throw std::runtime_error(path + " " + why);
        try {
            host::NewFile file(path);
            // A failed write or commit is reported with errno, and a system_error thrown by
            // NewFile with its own message. Both become runtime_error, which Capture does not
            // catch.
            if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
                throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
            }
        } catch (const std::system_error& error) {
            throw std::runtime_error("cannot write " + path + ": " + error.code().message());
        }
        // Only a committed file is recorded.
        result_.files.push_back(name);
    }

private:
    std::string folder_;
    CaptureResult& result_;
};

struct Board {
    // One stream per board.toml section, so the order of capture does not fix the order of output.
    std::ostringstream top, memory, pci, cpu, cmos, nvram, smi, notes;
    uint64_t ram = kMinRam;
};

void CaptureMemory(LinuxPc& pc, Writer& writer, Board& board, CaptureResult& result) {
    std::vector<uint8_t> rom(kRomLength);
    std::string error;
    if (!pc.Physical().ReadBytes(kRomStart, rom.data(), rom.size(), error))
        throw host::RunEnd{host::EndKind::Fault, 0, error};
    writer.File("rom.bin", rom);
    board.memory << "[[memory]]\naddress = " << host::HexLiteral(kRomStart) << "\nfile = \"rom.bin\"\n\n";

    AcpiTables* tables = Create<AcpiTables>();
    if (tables == nullptr) return;
    // Without an RSDP the tables are not read here; under UEFI, Capture copies them from sysfs
    // later.
    if (tables->RsdpFound != 1) {
        result.left_out.push_back(pc.Uefi() ? "ACPI tables in memory: no RSDP in E0000h-FFFFFh (UEFI gives it "
                                              "elsewhere); the tables are copied from /sys/firmware/acpi/tables "
                                              "as files the board does not map"
                                            : "ACPI tables: no RSDP in E0000h-FFFFFh");
        Destroy(tables);
        return;
    }
    TableEntry entry;
    // Entries are numbered from 1 until GetEntry fails.
    for (int16_t i = 1; tables->GetEntry(i, entry); ++i) {
        const uint64_t end = uint64_t{entry.Address} + entry.Length;
        // Structures inside the ROM area are already in rom.bin.
        if (entry.Address >= kRomStart && end <= kRomStart + kRomLength) continue; // in rom.bin
        // A structure below 1 MiB, past kMaxRam, empty or longer than the table limit cannot sit
        // in the board's memory, so it is noted and skipped.
        if (entry.Address < kOneMiB || end > kMaxRam || entry.Length == 0 ||
            entry.Length > AcpiTables::kMaxTableLength) {
            result.left_out.push_back("ACPI structure at " + host::HexLiteral(entry.Address) + " (" +
                                      std::to_string(entry.Length) + " bytes): outside what a board's RAM can hold");
            continue;
        }
        std::vector<uint8_t> bytes(entry.Length);
        if (!pc.Physical().ReadBytes(entry.Address, bytes.data(), bytes.size(), error)) {
            // An unreadable table is noted, and the rest are still captured.
            result.left_out.push_back(error);
            continue;
        }
        char name[32];
        std::snprintf(name, sizeof name, "acpi-%08X.bin", entry.Address);
        writer.File(name, bytes);
        board.memory << "[[memory]]\naddress = " << host::HexLiteral(entry.Address) << "\nfile = \"" << name
                     << "\"\n\n";
        // Rounded up to a whole MiB: a table ending at 0xBFFE1000 raises ram to 0xC0000000.
        board.ram = std::max(board.ram, (end + 0xFFFFF) & ~uint64_t{0xFFFFF});
    }
    Destroy(tables);
}

// 256 bytes of bus 0's function from sysfs when there, else through CF8h.
bool ConfigSpace(const Root& root, HardwareAccess& hw, uint8_t device, uint8_t function, uint8_t space[256]) {
    char name[64];
    std::snprintf(name, sizeof name, "/sys/bus/pci/devices/0000:00:%02x.%u/config", device, function);
    std::ifstream file(root.Path(name), std::ios::binary);
    // The function's sysfs file must give its first 64 bytes; if the rest comes short, bytes 64 to
    // 255 are zeroed rather than left half-filled.
    if (file.read(reinterpret_cast<char*>(space), 64)) {
        file.read(reinterpret_cast<char*>(space + 64), 192);
        if (file.gcount() != 192) std::fill(space + 64, space + 256, 0);
        return true;
    }
    // Where sysfs has a PCI folder but no file for the function, the function is absent. Ports are
    // used only when that folder does not exist.
    if (fs::exists(root.Path("/sys/bus/pci/devices"))) return false;
    uint32_t ids = hw.PciRead32(0, device, function, 0);
    // All ones means no function answers at this address.
    if (ids == 0xFFFFFFFFu) return false;
    for (uint16_t reg = 0; reg < 256; reg += 4) {
        uint32_t value = hw.PciRead32(0, device, function, reg);
        // Each 32-bit read is spread into four bytes, lowest first.
        for (int i = 0; i < 4; ++i) space[reg + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return true;
}

void CapturePci(LinuxPc& pc, HardwareAccess& hw, Board& board) {
    // The ECAM base is written only when the hardware layer found one.
    if (hw.EcamFound == 1) board.pci << "[pci]\necam_base = " << host::HexLiteral(hw.EcamBase) << "\n\n";
    for (uint8_t device = 0; device < 32; ++device) {
        bool multi = false;
        // The bound is reread on each pass, so function 0's header type opens functions 1 to 7.
        for (uint8_t function = 0; function < (multi ? 8 : 1); ++function) {
            uint8_t space[256] = {};
            if (!ConfigSpace(pc.GetRoot(), hw, device, function, space)) {
                // No function 0 means no device, so its other functions are not tried.
                if (function == 0) break;
                continue;
            }
            const uint16_t vendor = static_cast<uint16_t>(space[0] | (space[1] << 8));
            if (vendor == 0xFFFF) continue;
            if (function == 0) multi = PciWalk::MultiFunction(space[PciWalk::HeaderType]);
            // Config holds bytes 0x10 to 0xFF; of the first 16 bytes, the ids, class codes and
            // revision are written as separate fields.
            board.pci << "[[pci.function]]\ndevice = " << host::HexLiteral(device)
                      << "\nfunction = " << host::HexLiteral(function) << "\nvendor_id = " << host::HexLiteral(vendor)
                      << "\ndevice_id = " << host::HexLiteral(space[2] | (space[3] << 8))
                      << "\nclass = " << host::HexLiteral(space[0x0B])
                      << "\nsubclass = " << host::HexLiteral(space[0x0A])
                      << "\nprog_if = " << host::HexLiteral(space[0x09])
                      << "\nrevision = " << host::HexLiteral(space[0x08]) << "\nmulti_function = "
                      << (PciWalk::MultiFunction(space[PciWalk::HeaderType]) ? "true" : "false")
                      << "\nconfig = [{ offset = 0x10, bytes = " << ByteList(space + 0x10, 256 - 0x10) << " }]\n\n";
        }
    }
}

void CaptureCmos(HardwareAccess& hw, Board& board) {
    // An upper bank port of 0 means no upper bank, so only the 128 registers behind 0x70 and 0x71
    // are read.
    const uint8_t upper = UpperCmosBank(hw);
    board.cmos << "[cmos]\nupper_bank_port = " << host::HexLiteral(upper) << "\n\n";
    for (int reg = 0; reg < (upper ? 256 : 128); ++reg) {
        // Reading status register C acknowledges the clock's interrupts,
        // which the kernel's RTC driver would then miss: it is left out (0).
        if (reg == StatusC) continue;
        // The upper bank is indexed through its port and the next one, using the register's own
        // number 128 to 255 as the index.
        uint8_t value = reg < 128 ? hw.IndexRead8(0x70, 0x71, static_cast<uint8_t>(reg))
                                  : hw.IndexRead8(upper, static_cast<uint8_t>(upper + 1), static_cast<uint8_t>(reg));
        board.cmos << "[[cmos.register]]\nindex = " << host::HexLiteral(reg) << "\nvalue = " << host::HexLiteral(value)
                   << "\n";
    }
    board.cmos << "\n";
}

// Under UEFI the tool finds no tables (its search needs the RSDP in the ROM
// area); they are kept for reading, unmapped, as the kernel shows them.
void CaptureSysfsTables(LinuxPc& pc, Writer& writer, Board& board) {
    std::error_code error;
    std::vector<fs::path> found;
    // Iteration stops at the first directory error, so a missing folder gives no tables.
    for (fs::directory_iterator it(pc.GetRoot().Path(kSysfsTables), error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    std::string names;
    for (const fs::path& path : found) {
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes;
        char c;
        while (bytes.size() <= kMaxSysfsTable && file.get(c)) bytes.push_back(static_cast<uint8_t>(c));
        // Empty or oversized tables are skipped without a note.
        if (bytes.empty() || bytes.size() > kMaxSysfsTable) continue;
        // The file name comes from the table's sysfs name, for example acpi-DSDT.bin.
        const std::string name = "acpi-" + path.filename().string() + ".bin";
        writer.File(name, bytes);
        names += (names.empty() ? "" : ", ") + name;
    }
    if (!names.empty()) {
        board.notes << "# ACPI tables from " << kSysfsTables << ", not mapped (no RSDP in E0000h-FFFFFh): " << names
                    << "\n";
    }
}

void CaptureSmi(AcpiTables* tables, Board& board, CaptureResult& result) {
    uint16_t port = 0;
    // Without tables, or without a port found in the FACP, no [smi] section is written and the
    // board keeps its default port.
    if (tables == nullptr || !tables->SmiCommandPort(port)) {
        result.left_out.push_back("SMI command port: no FACP found through an RSDP in E0000h-FFFFFh (the copy "
                                  "keeps the simulated PC's default port)");
        return;
    }
    board.smi << "[smi]\nport = " << host::HexLiteral(port)
              << "\n# Whether the firmware answers the variable call is not seen without an SMI, which a\n"
                 "# capture does not raise: the copy answers it. Set false for a firmware without one.\n"
                 "handler = true\n\n";
    result.left_out.push_back("SMI variable handler: a capture raises no SMI; board.toml says handler = true, "
                              "set it to false for a firmware that has none");
}

void CaptureProcessor(LinuxPc& pc, Board& board) {
    for (uint32_t leaf : kCpuidLeaves) {
        // Subleaf 0 of each listed leaf; when pinning succeeded, these answers come from processor
        // 0, like the MSR.
        platform::CpuidResult r = pc.Instructions().Cpuid(leaf, 0);
        board.cpu << "[[cpu.cpuid]]\nleaf = " << host::HexLiteral(leaf) << "\neax = " << host::HexLiteral(r.eax)
                  << "\nebx = " << host::HexLiteral(r.ebx) << "\necx = " << host::HexLiteral(r.ecx)
                  << "\nedx = " << host::HexLiteral(r.edx) << "\n\n";
    }
    uint64_t value = 0;
    // A failed read leaves the MSR out of the board without a note.
    if (pc.Msrs().TryRead(kProcessorConfig, value)) {
        // Values of 2^63 and above are written as strings.
        const std::string text = value >> 63 ? "\"" + host::HexLiteral(value) + "\"" : host::HexLiteral(value);
        board.cpu << "[[cpu.msr]]\nindex = " << host::HexLiteral(kProcessorConfig) << "\nvalue = " << text << "\n\n";
    }
}

void CaptureVariables(LinuxPc& pc, Writer& writer, Board& board, CaptureResult& result) {
    // Without efivarfs no variables are read, and the gap is noted.
    if (!EfivarfsMounted(pc.GetRoot())) {
        result.left_out.push_back("firmware variables: efivarfs is not mounted (a capture raises no SMI)");
        return;
    }
    std::error_code error;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(pc.GetRoot().Path(kEfivarsFolder), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        for (const char* prefix : kVariablePrefixes) {
            // efivarfs names are the variable name, a dash and a 36-character GUID, so more than
            // 37 characters means the name part is not empty.
            if (name.rfind(prefix, 0) == 0 && name.size() > 37) found.push_back(it->path());
        }
    }
    std::sort(found.begin(), found.end());
    for (size_t i = 0; i < found.size(); ++i) {
        const std::string name = found[i].filename().string();
        std::ifstream file(found[i], std::ios::binary);
        // The first four bytes of an efivarfs file are its attributes, little-endian; only the
        // rest, the data, goes to the data file.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        if (bytes.size() < 4 || bytes.size() > kMaxVariableFile) {
            result.left_out.push_back("variable " + name + ": " + std::to_string(bytes.size()) + " bytes");
            continue;
        }
        // Numbered by sorted position, so a skipped variable leaves a gap in the numbers.
        const std::string dataFile = "variable-" + std::to_string(i) + ".bin";
        writer.File(dataFile, std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
        const uint32_t attributes = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (uint32_t{bytes[3]} << 24);
        board.nvram << "[[nvram.variable]]\nname = \"" << name.substr(0, name.size() - 37) << "\"\nguid = \""
                    << name.substr(name.size() - 36) << "\"\nattributes = " << host::HexLiteral(attributes)
                    << "\nfile = \"" << dataFile << "\"\n\n";
    }
}

} // namespace

CaptureResult Capture(LinuxPc& pc, const std::string& folder) {
    CaptureResult result;
    std::error_code error;
    fs::create_directories(folder, error);
    // The folder must exist before Writer creates files in it.
    if (error) throw std::runtime_error("cannot make " + folder + ": " + error.message());
    Writer writer(folder, result);
    Board board;
    // CPUID answers for the processor it runs on, the MSR file is processor 0's.
    if (int pinned = pc.GetKernel().PinToProcessor(0)) {
        result.left_out.push_back(std::string("CPUID of processor 0: cannot run there (") + std::strerror(pinned) +
                                  "); CPUID comes from another processor than the MSR");
    }

    {
        // A failed write of a file throws past this block; the session's end
        // still puts everything back.
        ReadOnlySession session(pc);
        // Only RunEnd is caught here: its text becomes result.stopped, the parts after it in the
        // block are skipped, and files already written stay. Other exceptions leave Capture once
        // the session has ended.
        try {
            ToolHardware hardware;
            // When the tool made no hardware object, the hardware parts are skipped without a
            // note.
            if (hardware) {
                CaptureMemory(pc, writer, board, result);
                CapturePci(pc, *hardware, board);
                CaptureCmos(*hardware, board);
                CaptureProcessor(pc, board);
                board.top << "[video]\ncolour_adapter = " << ((*hardware).InPort8(0x3DA) != 0xFF ? "true" : "false")
                          << "\n\n";
                // A second AcpiTables is made for the SMI port; CaptureSmi notes the gap when it
                // is null.
                AcpiTables* tables = Create<AcpiTables>();
                CaptureSmi(tables, board, result);
                Destroy(tables);
            }
        } catch (const host::RunEnd& end) {
            result.stopped = end.text;
        }
    }
    // Sysfs tables and variables are read from files after the session ends, so a stop inside the
    // session does not skip them.
    if (pc.Uefi()) CaptureSysfsTables(pc, writer, board);
    CaptureVariables(pc, writer, board, result);

    std::ostringstream text;
    text << "# Captured by tolvex-linux capture: this PC's ROM area, ACPI tables, PCI bus 0,\n"
            "# CMOS, processor and firmware variables.\n";
    // Each left-out part and an early stop become comment lines at the head of board.toml.
    for (const std::string& missing : result.left_out) text << "# Not captured: " << missing << "\n";
    if (!result.stopped.empty()) text << "# Stopped early: " << result.stopped << "\n";
    text << board.notes.str() << "name = \"captured\"\nram = " << host::HexLiteral(board.ram) << "\n\n"
         << board.top.str() << board.smi.str() << board.memory.str() << board.pci.str() << board.cpu.str()
         << board.cmos.str() << board.nvram.str();
    const std::string toml = text.str();
    // board.toml is written last, so it is the last name in result.files.
    writer.File("board.toml", std::vector<uint8_t>(toml.begin(), toml.end()));
    return result;
}

} // namespace linuxpc
