// The backend's readers of kernel files at their edges, each case a small
// file the kernel could give: /proc/iomem, the MCFG table, /proc/kcore,
// /proc/self/pagemap and efivarfs.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include <elf.h>

#include "FakeRoot.h"
#include "linux/ConfigWindows.h"
#include "linux/Efivarfs.h"
#include "linux/Kcore.h"
#include "linux/PageFrames.h"
#include "linux/RamRanges.h"
#include "support/TestFolder.h"

namespace {

// Each case's text goes through both readers. RAM is only "System RAM" at the top level, with no
// indent; nested entries count as part of their parent. Windows are "PCI MMCONFIG" or "PCI ECAM"
// entries with a bus range, at any depth. An entry without a bus range, a reversed range or a
// reversed bus range gives nothing. The all-zero ranges an unprivileged process sees are still
// returned as they stand.
TEST(IomemTest, RamIsTopLevelSystemRamAndWindowsAreFoundAtAnyDepth) {
    struct Case {
        const char* label;
        const char* iomem;
        std::vector<std::pair<uint64_t, uint64_t>> ram;
        std::vector<std::pair<uint64_t, uint64_t>> windows;
    };
    const Case cases[] = {
        {"q35: the window above its Reserved entry",
         "00100000-7fffffff : System RAM\nb0000000-bfffffff : PCI MMCONFIG 0000 [bus 00-ff]\n"
         "  b0000000-bfffffff : Reserved\n",
         {{0x100000, 0x7FFFFFFF}},
         {{0xB0000000, 0xBFFFFFFF}}},
        {"nested under Reserved, newer kernels' name",
         "00100000-7fffffff : System RAM\ne0000000-efffffff : Reserved\n  e0000000-efffffff : PCI ECAM 0000 [bus "
         "00-ff]\n",
         {{0x100000, 0x7FFFFFFF}},
         {{0xE0000000, 0xEFFFFFFF}}},
        {"nested System RAM is part of its parent, not RAM of its own",
         "00100000-00ffffff : Reserved\n  00200000-002fffff : System RAM\n01000000-01ffffff : System RAM\n"
         "    01000000-010fffff : Kernel code\n",
         {{0x1000000, 0x1FFFFFF}},
         {}},
        {"a bridge's window and a PCI bus are no configuration windows",
         "c0000000-febfffff : PCI Bus 0000:00\n  fe000000-fe7fffff : PCI MMCONFIG\n",
         {},
         {}},
        {"what a process without CAP_SYS_ADMIN reads",
         "00000000-00000000 : System RAM\n00000000-00000000 : PCI MMCONFIG 0000 [bus 00-ff]\n",
         {{0, 0}},
         {{0, 0}}},
        {"reversed and malformed ranges",
         "7fffffff-00100000 : System RAM\nzz-10 : System RAM\n"
         "bfffffff-b0000000 : PCI MMCONFIG 0000 [bus 00-ff]\n"
         "b0000000-bfffffff : PCI MMCONFIG 0000 [bus ff-00]\n",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each parser reads its stream to the end, so it needs its own stream; sharing one would
        // leave the second parser at end of file.
        std::istringstream forRam(c.iomem), forWindows(c.iomem);
        std::vector<std::pair<uint64_t, uint64_t>> ram, windows;
        const linuxpc::RamRanges parsedRam = linuxpc::RamRanges::Parse(forRam);
        const linuxpc::ConfigWindows parsedWindows = linuxpc::ConfigWindows::FromIomem(forWindows);
        // Ranges become plain pairs so that EXPECT_EQ can compare them with the case's vectors and
        // print both on a mismatch.
        for (const linuxpc::Range& r : parsedRam.All()) ram.emplace_back(r.first, r.last);
        for (const linuxpc::ConfigWindow& w : parsedWindows.All()) {
            windows.emplace_back(w.first, w.last);
        }
        EXPECT_EQ(ram, c.ram);
        EXPECT_EQ(windows, c.windows);
    }
}

// Builds a table with 44 bytes before the first entry and 16 bytes per entry: 8-byte base, 2-byte
// segment, start bus, end bus. Only the signature and length are filled in. With `lengthChange`
// the stored length can differ from the bytes present; for example, two entries with -16 store 44
// + 32 - 16 = 60, which covers one entry.
std::vector<uint8_t> Mcfg(const std::vector<std::array<uint64_t, 4>>& entries, int lengthChange = 0) {
    std::vector<uint8_t> table(44 + 16 * entries.size());
    std::memcpy(table.data(), "MCFG", 4);
    const uint32_t length = static_cast<uint32_t>(static_cast<int>(table.size()) + lengthChange);
    std::memcpy(table.data() + 4, &length, 4);
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* at = table.data() + 44 + 16 * i;
        std::memcpy(at, &entries[i][0], 8);
        const uint16_t segment = static_cast<uint16_t>(entries[i][1]);
        std::memcpy(at + 8, &segment, 2);
        at[10] = static_cast<uint8_t>(entries[i][2]);
        at[11] = static_cast<uint8_t>(entries[i][3]);
    }
    return table;
}

// A window starts at base + (start bus << 20) and ends at base + ((end bus + 1) << 20) - 1. For
// example, base E0000000h with buses 10h-1Fh gives E1000000h-E1FFFFFFh. An end bus below the start
// bus, or a window whose end wraps past 2^64, gives no window.
TEST(McfgTest, EntriesGiveWindowsFromTheirFirstBus) {
    struct Case {
        const char* label;
        std::vector<uint8_t> table;
        std::vector<std::array<uint64_t, 3>> windows; // first, last, segment
    };
    const Case cases[] = {
        {"q35", Mcfg({{0xB0000000, 0, 0, 0xFF}}), {{0xB0000000, 0xBFFFFFFF, 0}}},
        {"from bus 10h of segment 1", Mcfg({{0xE0000000, 1, 0x10, 0x1F}}), {{0xE1000000, 0xE1FFFFFF, 1}}},
        {"the length cuts the second entry off",
         Mcfg({{0xB0000000, 0, 0, 0}, {0xC0000000, 0, 0, 0}}, -16),
         {{0xB0000000, 0xB00FFFFF, 0}}},
        {"end bus below start bus", Mcfg({{0xB0000000, 0, 5, 4}}), {}},
        {"past the end of the address space", Mcfg({{0xFFFFFFFFFFF00000ull, 0, 0, 1}}), {}},
        {"not an MCFG", std::vector<uint8_t>(60, 'X'), {}},
        {"shorter than its header", std::vector<uint8_t>{'M', 'C', 'F', 'G'}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::array<uint64_t, 3>> got;
        const linuxpc::ConfigWindows windows = linuxpc::ConfigWindows::FromMcfg(c.table);
        for (const linuxpc::ConfigWindow& w : windows.All()) {
            got.push_back({w.first, w.last, w.segment});
        }
        EXPECT_EQ(got, c.windows);
    }
}

// The segment comes from the iomem name, and the first bus from its bus range. For E13FFFFCh the
// offset from E1000000h is 3FFFFCh. That gives bus 10h + (3FFFFCh >> 20) = 13h, device (3FFFFCh >>
// 15) & 1Fh = 1Fh, function (3FFFFCh >> 12) & 7 = 7 and register 3FFFFCh & FFFh = FFCh.
TEST(McfgTest, AddressesNameTheFunctionsConfigurationFile) {
    std::istringstream iomem("e1000000-e1ffffff : PCI ECAM 0002 [bus 10-1f]\n");
    const linuxpc::ConfigWindow window = linuxpc::ConfigWindows::FromIomem(iomem).All().at(0);
    uint16_t reg = 0;
    EXPECT_EQ(linuxpc::ConfigWindows::ConfigFile(window, 0xE1000000, reg), "/sys/bus/pci/devices/0002:10:00.0/config");
    EXPECT_EQ(reg, 0);
    EXPECT_EQ(linuxpc::ConfigWindows::ConfigFile(window, 0xE13FFFFC, reg), "/sys/bus/pci/devices/0002:13:1f.7/config");
    EXPECT_EQ(reg, 0xFFC);
}

// An ELF core file whose PT_LOAD segments are (physical, size, file offset);
// the bytes at each offset are the offset's low byte counting up.
void WriteKcore(const std::string& path, const std::vector<std::array<uint64_t, 3>>& segments, uint64_t fileSize) {
    // Every byte holds the low byte of its own offset, so the first byte read shows which file
    // offset the reader mapped a physical address to.
    std::vector<uint8_t> bytes(fileSize);
    for (uint64_t i = 0; i < fileSize; ++i) bytes[i] = static_cast<uint8_t>(i);
    // Only the magic, class and program-header layout are set; type and machine stay zero, and the
    // reader must still accept the file.
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_phoff = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = static_cast<uint16_t>(segments.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    // Program headers sit right after the ELF header, matching e_phoff.
    for (size_t i = 0; i < segments.size(); ++i) {
        Elf64_Phdr p{};
        p.p_type = PT_LOAD;
        p.p_paddr = segments[i][0];
        p.p_filesz = p.p_memsz = segments[i][1];
        p.p_offset = segments[i][2];
        std::memcpy(bytes.data() + sizeof header + i * sizeof p, &p, sizeof p);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Physical 1000FCh lies FCh into the first segment, which maps to file offset 400h + FCh = 4FCh,
// so the first byte is FCh. A 4-byte read at 1000FEh crosses the segment's end at 100100h and must
// fail even though the file goes on at 500h. Physical 300100h maps to offset 600h, which is the
// end of the file, so that read fails although the segment claims 200h bytes.
TEST(KcoreTest, AReadStaysInsideOneSegment) {
    TestFolder folder("kcore");
    const std::string path = folder.Host("kcore").string();
    // Two segments back to back in the file, apart in physical memory; the
    // second claims more than the file holds.
    WriteKcore(path, {{0x100000, 0x100, 0x400}, {0x300000, 0x200, 0x500}}, 0x600);
    linuxpc::Kcore kcore(path);
    ASSERT_EQ(kcore.Error(), "");
    struct Case {
        const char* label;
        uint64_t physical;
        size_t count;
        bool ok;
        uint8_t first; // the file offset's low byte
    };
    const Case cases[] = {
        {"first byte", 0x100000, 1, true, 0x00},
        {"last four bytes", 0x1000FC, 4, true, 0xFC},
        {"runs past the end into the next segment's bytes", 0x1000FE, 4, false, 0},
        {"just past the end", 0x100100, 1, false, 0},
        {"second segment", 0x300010, 2, true, 0x10},
        {"the file ends inside the segment", 0x300100, 1, false, 0},
        {"below every segment", 0xFFFFF, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        uint8_t out[4] = {};
        // The reader's error text is printed with a mismatch to show why a read failed or passed.
        ASSERT_EQ(kcore.Read(c.physical, out, c.count), c.ok) << kcore.Error();
        if (c.ok) {
            EXPECT_EQ(out[0], c.first);
        }
    }
}

// Address i * 4096 + 123h falls in page i, so it selects the 8-byte entry at i * 8. Bit 63 marks a
// present page and the low bits hold the frame; bits 55-62 must not leak into it. A present entry
// with frame 0 is read as hidden, and a swapped page (bit 62) or a zero entry has no frame.
TEST(PageFramesTest, EntriesTable) {
    TestFolder folder("pagemap");
    const std::string path = folder.Host("pagemap").string();
    const uint64_t present = uint64_t{1} << 63;
    struct Case {
        const char* label;
        uint64_t entry;
        std::optional<uint64_t> frame;
    };
    const Case cases[] = {
        {"present", present | 0x1234, 0x1234},
        {"present with flag bits 55-62", present | (uint64_t{0x7F} << 55) | 0x42, 0x42},
        {"present, frame hidden from a process without CAP_SYS_ADMIN", present, std::nullopt},
        {"swapped out", (uint64_t{1} << 62) | 0x1234, std::nullopt},
        {"never touched", 0, std::nullopt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        // All cases share one file, and each writes only its own slot, so earlier entries stay in
        // place.
        fakeroot::PutAt(path, i * 8, &cases[i].entry, 8);
        EXPECT_EQ(linuxpc::ReadPageFrame(path, i * 4096 + 0x123), cases[i].frame);
    }
}

// Gives the name as little-endian UTF-16 units with the terminating zero, so "NoxELUtility" is 13
// units, or 26 bytes.
std::vector<uint8_t> Units(const std::u16string& name) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : name + u'\0') {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// A variable is the file named by the variable name, a dash and the GUID text. Its content is four
// bytes of attributes followed by the data.
TEST(EfivarfsTest, KernelErrorsBecomeTheFirmwaresStatusCodes) {
    const uint8_t guid[16] = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                              0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};
    const std::vector<uint8_t> name = Units(u"NoxELUtility");
    const std::string file = "NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
    struct Case {
        const char* label;
        std::function<void(const std::filesystem::path&)> prepare;
        bool set;
        uint8_t status;
    };
    const uint8_t data[3] = {1, 2, 3};
    // "No such folder" removes the efivars folder itself, so even a write finds nothing to create
    // the file in. "Unreadable as a file" puts a directory where the variable's file would be.
    const Case cases[] = {
        // efivarfs answers a write the variable store has no room for with ENOSPC, as /dev/full does.
        {"store full", [&](const std::filesystem::path& f) { std::filesystem::create_symlink("/dev/full", f / file); },
         true, linuxpc::Efivarfs::kOutOfResources},
        {"not there", [](const std::filesystem::path&) {}, false, linuxpc::Efivarfs::kNotFound},
        {"no such folder", [](const std::filesystem::path& f) { std::filesystem::remove(f); }, true,
         linuxpc::Efivarfs::kNotFound},
        {"unreadable as a file", [&](const std::filesystem::path& f) { std::filesystem::create_directory(f / file); },
         true, linuxpc::Efivarfs::kDeviceError},
        {"shorter than its attributes",
         [&](const std::filesystem::path& f) { fakeroot::WriteFile(f / file, std::string("\x07\x00", 2)); }, false,
         linuxpc::Efivarfs::kDeviceError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TestFolder folder("efivars");
        c.prepare(folder.Path());
        // The store is opened only after `prepare`, so it sees the state that case set up.
        linuxpc::Efivarfs vars(folder.Path().string());
        // `size` goes in as the buffer's capacity and comes back as the data's length.
        uint32_t attributes = 0, size = 8;
        uint8_t out[8] = {};
        const uint8_t status =
            c.set ? vars.Set(name.data(), static_cast<uint32_t>(name.size()), guid, 7, 3, data)
                  : vars.Get(name.data(), static_cast<uint32_t>(name.size()), guid, attributes, size, out);
        EXPECT_EQ(status, c.status);
    }

    // A buffer exactly as large as the data takes it.
    TestFolder folder("efivars");
    // Attributes 7, then three data bytes; a size of 3 fits exactly and returns 0.
    fakeroot::WriteFile(folder.Path() / file, std::string("\x07\x00\x00\x00\x0A\x0B\x0C", 7));
    linuxpc::Efivarfs vars(folder.Path().string());
    uint32_t attributes = 0, size = 3;
    uint8_t out[3] = {};
    ASSERT_EQ(vars.Get(name.data(), static_cast<uint32_t>(name.size()), guid, attributes, size, out), 0);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(attributes, 7u);
    EXPECT_EQ(out[2], 0x0C);
    // One byte short: the call reports buffer-too-small and sets `size` to the 3 bytes needed.
    size = 2;
    EXPECT_EQ(vars.Get(name.data(), static_cast<uint32_t>(name.size()), guid, attributes, size, out),
              linuxpc::Efivarfs::kBufferTooSmall);
    EXPECT_EQ(size, 3u);
}

} // namespace
