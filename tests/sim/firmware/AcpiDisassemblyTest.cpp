// The generated tables as a real ACPI tool reads them: each table
// disassembled with iasl, which must accept it without complaint. iasl does
// not take an RSDP file for disassembly, so the RSDP is compiled instead from
// its field values and must come out byte for byte, checksums included.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/firmware/AcpiTableBuilder.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// Whole file as text. A file that cannot be opened gives an empty string, which the empty-listing
// check below relies on.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Upper-case hex, zero-padded to the given digit count. The 20-byte buffer holds the 16 digits of
// any 64-bit value plus the terminator.
std::string Hex(uint64_t value, int digits) {
    char text[20];
    std::snprintf(text, sizeof text, "%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// Little-endian value of count bytes starting at `at`, built from the highest byte down. Bytes 00
// 00 FF 03 give 03FF0000h.
uint64_t Le(const std::vector<uint8_t>& bytes, size_t at, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
    return value;
}

// The RSDP in iasl's data table language, checksums left for iasl to compute.
std::string RsdpSource(const std::vector<uint8_t>& rsdp) {
    // Byte offsets follow the RSDP: OEM ID at 9–14, revision at 15, RSDT address at 16. Revision 2
    // adds the length at 20, the XSDT address at 24, then the extended checksum and reserved
    // bytes. Both checksums are written as 00 for iasl to fill in, so the byte-for-byte comparison
    // tests the builder's own sums.
    std::string source = "[0008] Signature : \"RSD PTR \"\n[0001] Checksum : 00\n[0006] Oem ID : \"" +
                         std::string(rsdp.begin() + 9, rsdp.begin() + 15) +
                         "\"\n[0001] Revision : " + Hex(rsdp[15], 2) +
                         "\n[0004] RSDT Address : " + Hex(Le(rsdp, 16, 4), 8) + "\n";
    if (rsdp[15] >= 2) {
        source += "[0004] Length : " + Hex(Le(rsdp, 20, 4), 8) + "\n[0008] XSDT Address : " + Hex(Le(rsdp, 24, 8), 16) +
                  "\n[0001] Extended Checksum : 00\n[0003] Reserved : 000000\n";
    }
    return source;
}

TEST(AcpiDisassembly, IaslReadsEveryTable) {
    // The test is skipped, not failed, where iasl is absent. The folder is emptied first so that
    // outputs of an earlier run cannot pass for this one's.
    if (std::system("command -v iasl > /dev/null 2>&1") != 0) GTEST_SKIP() << "iasl is not installed";
    fs::path folder = fs::path(TOLVEX_BINARY_DIR) / "acpi-disassembly";
    fs::remove_all(folder);
    fs::create_directories(folder);

    // Both RSDP layouts, each with two SSDTs, built at the same tables address.
    for (uint8_t revision : {0, 2}) {
        AcpiConfig config;
        config.rsdpRevision = revision;
        config.ssdtCount = 2;
        AcpiLayout layout = BuildAcpiTables(config, 0x3FF0000);
        for (size_t i = 0; i < layout.images.size(); ++i) {
            const std::vector<uint8_t>& bytes = layout.images[i].bytes;
            // Stems are made of the revision, the image index and the first four bytes, with
            // spaces replaced so that file names and the quoted shell commands carry none.
            std::string stem = "rev" + std::to_string(revision) + "-" + std::to_string(i) + "-" +
                               std::string(bytes.begin(), bytes.begin() + 4);
            for (char& c : stem)
                if (c == ' ') c = '_';
            fs::path table = folder / (stem + ".dat");
            std::ofstream(table, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            fs::path log = folder / (stem + ".log");
            // The RSDP is recognised by its first four bytes and compiled from source. The
            // continue skips the disassembly path for it.
            if (bytes[0] == 'R' && bytes[1] == 'S' && bytes[2] == 'D' && bytes[3] == ' ') {
                std::ofstream(folder / (stem + ".asl")) << RsdpSource(bytes);
                std::string compile =
                    "cd '" + folder.string() + "' && iasl '" + stem + ".asl' > '" + log.string() + "' 2>&1";
                ASSERT_EQ(std::system(compile.c_str()), 0) << ReadText(log);
                std::string compiled = ReadText(folder / (stem + ".aml"));
                EXPECT_EQ(compiled, std::string(bytes.begin(), bytes.end())) << stem;
                continue;
            }
            std::string command =
                "cd '" + folder.string() + "' && iasl -d '" + table.string() + "' > '" + log.string() + "' 2>&1";
            // iasl is run from inside the folder, so its listing appears there as the stem with
            // .dsl.
            ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(log);
            std::string listing = ReadText(folder / (stem + ".dsl"));
            ASSERT_FALSE(listing.empty()) << stem << ": no listing\n" << ReadText(log);
            // Each complaint word must be absent from both the listing and iasl's own output.
            for (const char* complaint : {"Incorrect checksum", "Invalid", "Error", "Warning"}) {
                EXPECT_EQ(listing.find(complaint), std::string::npos) << stem << ": " << complaint << "\n" << listing;
                EXPECT_EQ(ReadText(log).find(complaint), std::string::npos) << stem << ": " << complaint << "\n"
                                                                            << ReadText(log);
            }
        }
    }
}

} // namespace
} // namespace sim
