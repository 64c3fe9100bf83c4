#pragma once
// A fake root folder for the Linux backend, made from a simulated board:
// /dev/mem holds the board's first MiB, its ACPI tables and its PCI
// configuration window (a sparse 4 GiB file), /proc/kcore is an ELF image
// whose one segment is the board's RAM from 1 MiB, /proc/iomem lists that
// RAM, and /proc/mounts, /sys/firmware/efi and its efivars folder are there
// when the board is to look UEFI-booted. The board's ports answer through
// RecordingInstructions (FakeMachine.h).
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include "sim/SimPc.h"
#include "sim/board/BoardFile.h"
#include "sim/firmware/FirmwareInstall.h"
#include "support/TestFolder.h"

namespace fakeroot {

constexpr uint64_t kOneMiB = 0x100000;
constexpr uint64_t kKcoreData = 0x1000; // where the RAM segment starts in the kcore file

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline void PutAt(const std::filesystem::path& path, uint64_t offset, const void* data, size_t count) {
    std::filesystem::create_directories(path.parent_path());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, data, count, static_cast<off_t>(offset)), static_cast<ssize_t>(count));
    close(fd);
}

inline void Sparse(const std::filesystem::path& path, uint64_t size) {
    std::filesystem::create_directories(path.parent_path());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
    close(fd);
}

// Copies simulated memory [first, first + count) to the file at `offset`,
// skipping pages that are all zero.
inline void CopyMemory(sim::SimPc& pc, uint64_t first, uint64_t count, const std::filesystem::path& file,
                       uint64_t offset) {
    std::vector<uint8_t> page(4096);
    for (uint64_t at = 0; at < count; at += page.size()) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(page.size(), count - at));
        // Holes (A0000h-DFFFFh, beyond RAM) stay as the sparse file has them.
        if (!pc.Memory().ReadBytes(static_cast<uint32_t>(first + at), page.data(), n)) continue;
        bool zero = true;
        for (size_t i = 0; i < n && zero; ++i) zero = page[i] == 0;
        if (!zero) PutAt(file, offset + at, page.data(), n);
    }
}

struct Options {
    bool uefi = false;
    bool efivarfs = false; // efivarfs listed in /proc/mounts
    bool sysfsPci = false; // /sys/bus/pci/devices with bus 0's functions
    // /proc/iomem lists the board's configuration window as the kernel's
    // (nested, "PCI MMCONFIG"), /dev/mem holds nothing there, and sysfs
    // gives bus 0's configuration files.
    bool kernelWindow = false;
};

// The board's PC (devices, firmware installed) and the folder made from it.
class FakeRoot {
public:
    FakeRoot(const sim::Board& board, Options options, const std::string& name = "linux-root")
        : folder(name), store(board.firmware.nvram) {
        sim::SimPcOptions pcOptions;
        pc = std::make_unique<sim::SimPc>(board, std::move(pcOptions));
        firmware = sim::InstallFirmware(*pc, store);
        const auto root = folder.Path();
        const uint64_t ram = board.ramBytes;
        const uint64_t tables = firmware.acpi.rsdt == 0 ? ram : firmware.acpi.rsdt & ~uint64_t{0xFFFF};
        tablesStart = tables;

        Sparse(root / "dev/mem", uint64_t{1} << 32);
        CopyMemory(*pc, 0, kOneMiB, root / "dev/mem", 0);
        if (tables < ram) CopyMemory(*pc, tables, ram - tables, root / "dev/mem", tables);
        if (board.ecamBase != 0xFFFFFFFFu && !options.kernelWindow)
            CopyMemory(*pc, board.ecamBase, kOneMiB, root / "dev/mem", board.ecamBase);

        WriteKcore(root / "proc/kcore", kOneMiB, tables - kOneMiB);
        CopyMemory(*pc, kOneMiB, tables - kOneMiB, root / "proc/kcore", kKcoreData);

        char iomem[512];
        int used = std::snprintf(
            iomem, sizeof iomem,
            "00000000-00000fff : Reserved\n00001000-0009fbff : System RAM\n000f0000-000fffff : System ROM\n"
            "%08llx-%08llx : System RAM\n  01000000-01ffffff : Kernel code\n%08llx-%08llx : ACPI Tables\n",
            static_cast<unsigned long long>(kOneMiB), static_cast<unsigned long long>(tables - 1),
            static_cast<unsigned long long>(tables), static_cast<unsigned long long>(ram - 1));
        if (options.kernelWindow) {
            std::snprintf(iomem + used, sizeof iomem - static_cast<size_t>(used),
                          "%08x-%08x : Reserved\n  %08x-%08x : PCI MMCONFIG 0000 [bus 00-ff]\n", board.ecamBase,
                          board.ecamBase + 0x0FFFFFFFu, board.ecamBase, board.ecamBase + 0x0FFFFFFFu);
        }
        WriteFile(root / "proc/iomem", iomem);
        WriteFile(root / "proc/mounts",
                  std::string("proc /proc proc rw 0 0\n") +
                      (options.efivarfs ? "efivarfs /sys/firmware/efi/efivars efivarfs rw 0 0\n" : ""));
        Sparse(root / "proc/self/pagemap", 0);
        Sparse(root / "dev/cpu/0/msr", 0);
        if (options.uefi) std::filesystem::create_directories(root / "sys/firmware/efi/efivars");
        if (options.sysfsPci || options.kernelWindow) WriteSysfsPci(root, options.kernelWindow ? 256 : 64);
    }

    std::string Root() const { return folder.Path().string(); }
    std::filesystem::path Path(const std::string& relative) const { return folder.Path() / relative; }
    std::vector<uint8_t> Bytes(const std::string& relative) const {
        std::ifstream file(Path(relative), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

    TestFolder folder;
    sim::NvramStore store;
    std::unique_ptr<sim::SimPc> pc;
    sim::InstalledFirmware firmware;
    uint64_t tablesStart = 0;

private:
    // One PT_LOAD segment for RAM at `physical`, one for vmalloc space with
    // p_paddr all ones (not RAM) in front of it.
    static void WriteKcore(const std::filesystem::path& path, uint64_t physical, uint64_t size) {
        Sparse(path, kKcoreData + size);
        Elf64_Ehdr header{};
        std::memcpy(header.e_ident, ELFMAG, SELFMAG);
        header.e_ident[EI_CLASS] = ELFCLASS64;
        header.e_ident[EI_DATA] = ELFDATA2LSB;
        header.e_ident[EI_VERSION] = EV_CURRENT;
        header.e_type = ET_CORE;
        header.e_machine = EM_X86_64;
        header.e_phoff = sizeof header;
        header.e_phentsize = sizeof(Elf64_Phdr);
        header.e_phnum = 3;
        Elf64_Phdr note{};
        note.p_type = PT_NOTE;
        Elf64_Phdr vmalloc{};
        vmalloc.p_type = PT_LOAD;
        vmalloc.p_paddr = ~uint64_t{0};
        vmalloc.p_offset = kKcoreData;
        vmalloc.p_filesz = vmalloc.p_memsz = size;
        Elf64_Phdr ram{};
        ram.p_type = PT_LOAD;
        ram.p_vaddr = 0xFFFF888000000000ull + physical;
        ram.p_paddr = physical;
        ram.p_offset = kKcoreData;
        ram.p_filesz = ram.p_memsz = size;
        PutAt(path, 0, &header, sizeof header);
        PutAt(path, sizeof header, &note, sizeof note);
        PutAt(path, sizeof header + sizeof note, &vmalloc, sizeof vmalloc);
        PutAt(path, sizeof header + 2 * sizeof note, &ram, sizeof ram);
    }

    // The first `bytes` of each function's space (64 for a process without
    // root, 256 or 4096 for root).
    void WriteSysfsPci(const std::filesystem::path& root, uint32_t bytes) {
        for (uint8_t device = 0; device < 32; ++device) {
            for (uint8_t function = 0; function < 8; ++function) {
                uint32_t address = 0x80000000u | (uint32_t{device} << 11) | (uint32_t{function} << 8);
                uint8_t config[256];
                for (uint32_t reg = 0; reg < bytes; reg += 4) {
                    pc->Ports().Out(0xCF8, 4, address | reg);
                    uint32_t value = pc->Ports().In(0xCFC, 4);
                    std::memcpy(config + reg, &value, 4);
                }
                if (config[0] == 0xFF && config[1] == 0xFF) continue;
                char name[32];
                std::snprintf(name, sizeof name, "0000:00:%02x.%u", device, function);
                PutAt(root / "sys/bus/pci/devices" / name / "config", 0, config, bytes);
            }
        }
    }
};

} // namespace fakeroot
