// The backend's own memory paths: iomem RAM ranges, kcore segments,
// pagemap entries, locked buffers below 4 GiB and the FS limit model.
#include <gtest/gtest.h>

#include <sstream>

#include "LinuxPcRig.h"
#include "base/Create.h"
#include "hw/HardwareAccess.h"
#include "linux/Kcore.h"
#include "linux/PageFrames.h"
#include "linux/RamRanges.h"

namespace {

// The iomem text mixes top-level System RAM lines, a System RAM line indented under kernel code,
// Reserved and ACPI ranges, and two lines that do not parse. Only the two unindented System RAM
// ranges may come out, so the parser must skip indented children and malformed lines without
// failing.
TEST(RamRangesTest, OnlyTopLevelSystemRamCounts) {
    std::istringstream iomem(
        "00000000-00000fff : Reserved\n00001000-0009fbff : System RAM\n00100000-bffdffff : System RAM\n"
        "  01000000-01ffffff : Kernel code\n  02000000-02ffffff : System RAM\nbffe0000-bfffffff : ACPI Tables\n"
        "garbage line\nzz-10 : System RAM\n");
    linuxpc::RamRanges ram = linuxpc::RamRanges::Parse(iomem);
    // The two ranges are 1000h-9FBFFh and 100000h-BFFDFFFFh; the indented 02000000h range lies
    // inside the second one and is not added as a third.
    ASSERT_EQ(ram.All().size(), 2u);
    EXPECT_TRUE(ram.Contains(0x100000));
    // Both ends of a range are inclusive: BFFDFFFFh is its last byte, and BFFE0000h, the first
    // byte of the ACPI tables, falls outside.
    EXPECT_TRUE(ram.Contains(0xBFFDFFFF));
    EXPECT_FALSE(ram.Contains(0xBFFE0000));
    // F0000h lies in the gap between 9FBFFh and 100000h, so the ROM area never counts as RAM.
    EXPECT_FALSE(ram.Contains(0xF0000));
}

TEST(PhysicalAccessTest, RamAboveOneMiBComesFromKcoreAndIsNeverWritten) {
    LinuxPcRig rig(sim::DemoBoard(), {}, linuxpc::Transport::Smi);
    sim::SimPc& board = *rig.fake.pc;
    const uint32_t address = 0x200000;
    const uint8_t pattern[4] = {0x11, 0x22, 0x33, 0x44};
    // The bytes go both into simulated memory and into the kcore file, because kcore's one segment
    // begins at physical 1 MiB. For address 200000h the file offset is kKcoreData + 100000h.
    board.Memory().WriteBytes(address, pattern, 4);
    fakeroot::PutAt(rig.fake.Path("proc/kcore"), fakeroot::kKcoreData + (address - fakeroot::kOneMiB), pattern, 4);

    linuxpc::PhysicalAccess& physical = rig.pc->Physical();
    EXPECT_TRUE(physical.IsRam(address));
    EXPECT_FALSE(physical.IsRam(0xF0000));
    // tablesStart is the first byte past the kcore segment, where the ACPI tables lie, so it is
    // not RAM.
    EXPECT_FALSE(physical.IsRam(rig.fake.tablesStart));
    // Reads are little-endian: bytes 11 22 33 44 form 44332211h, and a 2-byte read at address+1
    // takes 22 33 to give 3322h.
    EXPECT_EQ(physical.Read(address, 4), 0x44332211u);
    EXPECT_EQ(physical.Read(address + 1, 2), 0x3322u);
    // The RSDP in the ROM area and the tables come from /dev/mem.
    uint8_t rsdp[8] = {};
    std::string error;
    ASSERT_TRUE(physical.ReadBytes(rig.fake.firmware.acpi.rsdp, rsdp, 8, error)) << error;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rsdp), 8), "RSD PTR ");
    EXPECT_EQ(physical.Read(rig.fake.firmware.acpi.facp, 4), 0x50434146u); // "FACP"

    // A write to RAM above 1 MiB must end the run as a Fault whose text gives the address as eight
    // hex digits with an h suffix.
    try {
        physical.Write(address, 4, 0);
        FAIL() << "a RAM write above 1 MiB went through";
    } catch (const host::RunEnd& end) {
        EXPECT_EQ(end.kind, host::EndKind::Fault);
        EXPECT_EQ(end.text, "cannot write RAM at 00200000h: Linux gives no write path to RAM above 1 MiB");
    }
}

TEST(KcoreTest, SegmentsWithoutPhysicalAddressAreNotUsed) {
    LinuxPcRig rig(sim::DemoBoard(), {}, linuxpc::Transport::Smi);
    linuxpc::Kcore kcore(rig.fake.Path("proc/kcore").string());
    ASSERT_EQ(kcore.Error(), "");
    ASSERT_EQ(kcore.Segments().size(), 1u);
    EXPECT_EQ(kcore.Segments()[0].physical, fakeroot::kOneMiB);
    uint8_t byte = 0;
    // 1000h lies below the segment's start at 1 MiB.
    EXPECT_FALSE(kcore.Read(0x1000, &byte, 1));                   // below the segment
    // A 4-byte read that starts 2 bytes before the segment's end crosses it, so the call returns
    // false.
    EXPECT_FALSE(kcore.Read(rig.fake.tablesStart - 2, &byte, 4)); // runs past its end
    EXPECT_TRUE(kcore.Read(rig.fake.tablesStart - 4, &byte, 1));

    // Text without an ELF header gives a non-empty Error, and a read at 1 MiB then fails.
    fakeroot::WriteFile(rig.fake.Path("proc/notelf"), "not an ELF file at all, just text");
    linuxpc::Kcore bad(rig.fake.Path("proc/notelf").string());
    EXPECT_NE(bad.Error(), "");
    EXPECT_FALSE(bad.Read(fakeroot::kOneMiB, &byte, 1));
}

// Pagemap holds one 8-byte entry per 4096-byte page, at offset page / 4096 * 8. Bit 63 marks the
// page present, and the low bits hold the frame.
TEST(PageFramesTest, PagemapEntriesGivePresentFramesOnly) {
    TestFolder folder("pagemap");
    const std::string path = folder.Host("pagemap").string();
    const uintptr_t page = 0x7f0000123000;
    const uint64_t present = (uint64_t{1} << 63) | (uint64_t{1} << 55) | 0x1234; // soft-dirty bit 55 ignored
    const uint64_t swapped = 0x1235;                                             // not present
    fakeroot::PutAt(path, page / 4096 * 8, &present, 8);
    fakeroot::PutAt(path, (page + 4096) / 4096 * 8, &swapped, 8);
    // An address 10h into the page maps to the same entry, which gives frame 1234h with bit 55
    // masked off.
    EXPECT_EQ(linuxpc::ReadPageFrame(path, page + 0x10), std::optional<uint64_t>(0x1234));
    // 1235h has bit 63 clear, so the result is nullopt even though its frame bits are not zero.
    EXPECT_EQ(linuxpc::ReadPageFrame(path, page + 4096), std::nullopt);
    EXPECT_EQ(linuxpc::ReadPageFrame(path, page + 2 * 4096), std::nullopt); // beyond the file
}

TEST(LinuxLowMemoryTest, BuffersLieBelowFourGiBOnConsecutiveFrames) {
    struct Case {
        const char* label;
        std::vector<uint64_t> frames; // given in turn, one per page looked up
        uint32_t size;
        bool allocated;
        uint32_t address;
    };
    // 100000h frames of 4096 bytes reach 4 GiB, so high is the first frame not below it.
    const uint64_t high = 0x100000; // frame of 4 GiB
    // In "high, then low", frames high and high+1 are refused before frame 40h gives 40000h. Frame
    // FFFFFh gives FFFFF000h, whose 4096 bytes end exactly at 4 GiB. The 5000 bytes need two
    // pages: 50h and 52h are not adjacent, so 60h and 61h are taken, giving 60000h. kAttempts high
    // frames exhaust the tries.
    const Case cases[] = {
        {"low at once", {0x30}, 100, true, 0x30000},
        {"high, then low", {high, high + 1, 0x40}, 10, true, 0x40000},
        {"last page ends at 4 GiB", {high - 1}, 4096, true, 0xFFFFF000},
        {"two pages apart, then together", {0x50, 0x52, 0x60, 0x61}, 5000, true, 0x60000},
        {"never low", std::vector<uint64_t>(linuxpc::LinuxLowMemory::kAttempts, high), 10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        size_t next = 0;
        // The lookup ignores the virtual address and hands out the case's frames in turn, then
        // nullopt once the list is used up.
        linuxpc::LinuxLowMemory pages([&](uintptr_t) -> std::optional<uint64_t> {
            if (next >= c.frames.size()) return std::nullopt;
            return c.frames[next++];
        });
        platform::LowBuffer buffer;
        ASSERT_EQ(pages.Allocate(c.size, buffer), c.allocated) << pages.Error();
        if (!c.allocated) {
            EXPECT_EQ(pages.Error(), "no locked pages below 4 GiB");
            EXPECT_TRUE(pages.Buffers().empty());
            continue;
        }
        EXPECT_EQ(buffer.address, c.address);
        EXPECT_EQ(buffer.size, c.size);
        buffer.data[c.size - 1] = 0x5A;
        // Find maps the physical address of the last byte back to the host byte just written
        // through buffer.data.
        EXPECT_EQ(pages.Find(c.address + c.size - 1, 1), buffer.data + c.size - 1);
        // The first address past the page-rounded end is not found: for 5000 bytes that is 60000h
        // + 2000h = 62000h.
        EXPECT_EQ(pages.Find(c.address + 4096 * ((c.size + 4095) / 4096), 1), nullptr);
        pages.Free(buffer);
        // Once freed, even the buffer's start address no longer resolves.
        EXPECT_EQ(pages.Find(c.address, 1), nullptr);
    }
}

// FS starts with a real-mode 64 KiB limit, so a read at F0000h faults. Creating HardwareAccess
// under the rig's services raises the limit to FFFFFFFFh, while FS stays 0, CR0 bit 0 stays clear
// and interrupts stay enabled.
TEST(FlatModelTest, AccessesAbove64KiBFaultUntilTheFlatSetUp) {
    LinuxPcRig rig(sim::DemoBoard(), {}, linuxpc::Transport::Smi);
    linuxpc::LinuxMachine& machine = rig.pc->Machine();
    try {
        machine.ReadFs8(0xF0000);
        FAIL() << "FS reached past its real-mode limit";
    } catch (const host::RunEnd& end) {
        EXPECT_EQ(end.text, "general-protection fault: FS:000F0000h lies beyond the FS limit 0000FFFFh");
    }
    // The services in place before are saved and reinstalled at the end, so later tests see them
    // unchanged.
    const platform::Services before = platform::Current();
    platform::Install(rig.pc->Services());
    HardwareAccess* hw = Create<HardwareAccess>();
    EXPECT_EQ(machine.Flat().FsLimit(), 0xFFFFFFFFu);
    EXPECT_EQ(machine.Fs(), 0);
    EXPECT_FALSE(machine.ReadCr0() & 1);
    EXPECT_TRUE(machine.InterruptFlag());
    // Through the flat FS, the ACPI table above 1 MiB reads as it did through PhysicalAccess.
    EXPECT_EQ(hw->ReadPhys32(rig.fake.firmware.acpi.facp), 0x50434146u);
    Destroy(hw);
    platform::Install(before);
    EXPECT_TRUE(rig.pc->LowMemory().Buffers().empty()); // the descriptor table's buffer went back
}

} // namespace
