// probe over the fake root: what the tool's own library finds, read with
// no write but register selections, whose index is put back.
#include <gtest/gtest.h>

#include "LinuxPcRig.h"
#include "base/Create.h"
#include "hw/HardwareAccess.h"
#include "linux/probe/Probe.h"
#include "tolvex-linux/ProbeText.h"

namespace {

constexpr uint32_t kProcessorConfig = 0xC001001F;

// The demo board with a processor whose start-up step sets bit 46 of MSR
// C001001Fh (bus 0, device 18h, function 0 reads 12001022h).
sim::Board AmdBoard() {
    sim::Board board = sim::DemoBoard();
    sim::PciFunctionConfig northBridge;
    northBridge.device = 0x18;
    northBridge.vendorId = 0x1022;
    northBridge.deviceId = 0x1200;
    northBridge.classCode = 0x06;
    board.pci.push_back(northBridge);
    board.msrs[kProcessorConfig] = 0x0000000100000000ull;
    // A block with a bad checksum first in the search order.
    sim::InfoBlockConfig bad = board.firmware.blocks.at(0);
    bad.address = 0xE1000;
    bad.badChecksum = true;
    board.firmware.blocks.insert(board.firmware.blocks.begin(), bad);
    return board;
}

void PutMsr(const fakeroot::FakeRoot& fake, uint32_t index, uint64_t value) {
    fakeroot::PutAt(fake.Path("dev/cpu/0/msr"), index, &value, sizeof value);
}

uint64_t MsrInFile(const fakeroot::FakeRoot& fake, uint32_t index) {
    std::ifstream file(fake.Path("dev/cpu/0/msr"), std::ios::binary);
    file.seekg(index);
    uint64_t value = 0;
    file.read(reinterpret_cast<char*>(&value), sizeof value);
    return value;
}

TEST(LinuxProbeTest, FindsWhatTheToolFindsAndWritesNothing) {
    const sim::Board board = AmdBoard();
    LinuxPcRig rig(board, {}, linuxpc::Transport::Smi, false);
    PutMsr(rig.fake, kProcessorConfig, board.msrs.at(kProcessorConfig));
    const uint32_t cf8Before = 0x80001234;
    rig.fake.pc->Ports().Out(0xCF8, 4, cf8Before);

    linuxpc::ProbeReport report = linuxpc::Probe(*rig.pc);

    EXPECT_EQ(report.stopped, "");
    EXPECT_FALSE(report.uefi);
    EXPECT_TRUE(report.ecamSearched && report.infoSearched && report.acpiSearched && report.pciRead && report.cmosRead);
    ASSERT_TRUE(report.infoFound);
    EXPECT_EQ(report.model, board.firmware.blocks.at(0).model);
    EXPECT_EQ(report.blockAddress, board.firmware.blocks.at(1).address);
    EXPECT_EQ(report.rsdp, rig.fake.firmware.acpi.rsdp);
    EXPECT_EQ(report.rsdt, rig.fake.firmware.acpi.rsdt);
    EXPECT_EQ(report.facp, rig.fake.firmware.acpi.facp);
    EXPECT_EQ(report.smiCommandPort, rig.fake.firmware.smiPort);
    EXPECT_EQ(report.pciSource, "ports");
    ASSERT_FALSE(report.pci.empty());
    EXPECT_EQ(report.pci.back().device, 0x18);
    EXPECT_EQ(report.pci.back().vendorId, 0x1022);
    EXPECT_EQ(report.flashRequestNote, "not read: efivarfs is not mounted, and a probe raises no SMI");

    // No SMI, no MSR write, and port writes only to the index registers,
    // the index found put back last.
    EXPECT_TRUE(rig.instructions.smis.empty());
    EXPECT_EQ(MsrInFile(rig.fake, kProcessorConfig), board.msrs.at(kProcessorConfig));
    for (const fakeroot::PortAccess& access : rig.instructions.ports) {
        if (!access.out) continue;
        EXPECT_TRUE(access.port == 0xCF8 || access.port == 0x70 || access.port == 0x72 || access.port == 0x74)
            << std::hex << access.port;
    }
    std::vector<fakeroot::PortAccess> cf8 = rig.WritesTo(0xCF8);
    ASSERT_FALSE(cf8.empty());
    EXPECT_EQ(cf8.back().value, cf8Before);
    EXPECT_EQ(rig.fake.pc->Ports().In(0xCF8, 4), cf8Before);
    // What the tool's start-up writes and the probe did not.
    EXPECT_EQ(report.writesNotMade,
              (std::vector<std::string>{"port write 00000092h <- 2h", "MSR write C001001Fh <- 400100000000h"}));
}

TEST(LinuxProbeTest, SysfsGivesTheSameFunctionsAndEfivarfsTheRequest) {
    LinuxPcRig ports(sim::DemoBoard(), {}, linuxpc::Transport::Smi, false);
    LinuxPcRig sysfs(sim::DemoBoard(), {true, true, true}, linuxpc::Transport::Efivarfs, false);
    const std::vector<uint8_t> request = {0x02, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 'A', 0};
    std::vector<uint8_t> file = {7, 0, 0, 0};
    file.insert(file.end(), request.begin(), request.end());
    fakeroot::PutAt(sysfs.fake.Path("sys/firmware/efi/efivars/NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108"), 0,
                    file.data(), file.size());

    linuxpc::ProbeReport byPorts = linuxpc::Probe(*ports.pc);
    linuxpc::ProbeReport bySysfs = linuxpc::Probe(*sysfs.pc);

    EXPECT_EQ(bySysfs.pciSource, "sysfs");
    ASSERT_EQ(bySysfs.pci.size(), byPorts.pci.size());
    for (size_t i = 0; i < byPorts.pci.size(); ++i) {
        EXPECT_EQ(bySysfs.pci[i].device, byPorts.pci[i].device);
        EXPECT_EQ(bySysfs.pci[i].function, byPorts.pci[i].function);
        EXPECT_EQ(bySysfs.pci[i].vendorId, byPorts.pci[i].vendorId);
        EXPECT_EQ(bySysfs.pci[i].deviceId, byPorts.pci[i].deviceId);
        EXPECT_EQ(bySysfs.pci[i].classCode, byPorts.pci[i].classCode);
    }
    EXPECT_TRUE(bySysfs.uefi);
    ASSERT_TRUE(bySysfs.flashRequest.has_value());
    EXPECT_EQ(*bySysfs.flashRequest, request);
    EXPECT_EQ(bySysfs.cmosUpperBank, byPorts.cmosUpperBank);
}

// The board's configuration window is the kernel's: /dev/mem holds nothing
// there, so the tool's search can only find it through sysfs.
TEST(LinuxProbeTest, TheKernelsWindowIsReadFromSysfs) {
    const sim::Board board = sim::DemoBoard();
    LinuxPcRig rig(board, {false, false, false, true}, linuxpc::Transport::Smi, false);

    linuxpc::ProbeReport report = linuxpc::Probe(*rig.pc);

    EXPECT_EQ(report.stopped, "");
    EXPECT_TRUE(report.ecamFound);
    EXPECT_EQ(report.ecamBase, board.ecamBase);
    ASSERT_EQ(report.kernelWindows.size(), 1u);
    EXPECT_EQ(report.kernelWindows[0].first, board.ecamBase);
    EXPECT_EQ(report.kernelWindows[0].last, board.ecamBase + 0x0FFFFFFFu);
    EXPECT_NE(tolvexlinux::ProbeText(report).find("PCI configuration windows (kernel): E0000000h-EFFFFFFFh (segment "
                                                  "0000, buses 00-FF)\n"),
              std::string::npos);
    linuxpc::PhysicalAccess& physical = rig.pc->Physical();
    // Bus 0, device 0: its IDs; a function sysfs does not list, and bytes
    // past the end of a file, answer all ones.
    const uint32_t ids = rig.fake.pc->Pci().Read(0, 0, 0, 0, 4);
    EXPECT_EQ(physical.Read(board.ecamBase, 4), ids);
    EXPECT_EQ(physical.Read(board.ecamBase + 2, 2), ids >> 16);
    EXPECT_EQ(physical.Read(board.ecamBase + (0x1Fu << 15), 4), 0xFFFFFFFFu);
    EXPECT_EQ(physical.Read(board.ecamBase + 0xFFE, 2), 0xFFFFu);
    EXPECT_EQ(physical.Read(board.ecamBase + (1u << 20), 1), 0xFFu);
}

// A stop during the first search leaves every later one unknown, not empty.
TEST(LinuxProbeTest, AStopLeavesTheSearchesNotRun) {
    LinuxPcRig rig(sim::DemoBoard(), {}, linuxpc::Transport::Smi, false);
    std::filesystem::remove(rig.fake.Path("dev/mem"));

    linuxpc::ProbeReport report = linuxpc::Probe(*rig.pc);

    EXPECT_EQ(report.stopped.rfind("cannot reach physical memory at FE000000h: cannot open ", 0), 0u) << report.stopped;
    EXPECT_FALSE(report.ecamSearched);
    EXPECT_FALSE(report.infoSearched);
    EXPECT_FALSE(report.acpiSearched);
    EXPECT_FALSE(report.pciRead);
    EXPECT_FALSE(report.cmosRead);
    EXPECT_FALSE(report.infoFound);

    // Neither text nor JSON states absence for a search that did not run.
    const std::string text = tolvexlinux::ProbeText(report);
    const std::string unknown = "not known: the probe stopped before this search ended (see Stopped)";
    for (const char* label :
         {"Information block", "RSDP", "PCI configuration window", "PCI bus 0", "CMOS upper bank"}) {
        EXPECT_NE(text.find(std::string(label) + ": " + unknown + "\n"), std::string::npos) << label;
    }
    // The kernel's list of windows is a file, read whatever stopped the probe.
    const std::string windows = "PCI configuration windows (kernel): none listed\n";
    std::string others = text;
    ASSERT_NE(others.find(windows), std::string::npos);
    others.erase(others.find(windows), windows.size());
    EXPECT_EQ(others.find("none"), std::string::npos) << text;
    const nlohmann::ordered_json json = tolvexlinux::ProbeJson(report);
    EXPECT_EQ(json["not_searched"], nlohmann::ordered_json({"ecam_base", "information_block", "rsdp", "rsdt", "facp",
                                                            "smi_command_port", "pci_bus0", "cmos_upper_bank"}));
    EXPECT_TRUE(json["information_block"].is_null());
    EXPECT_FALSE(json.contains("information_block_missing"));
}

TEST(LinuxMsrTest, StartUpSetsBit46ThroughTheMsrFile) {
    const sim::Board board = AmdBoard();
    LinuxPcRig rig(board, {}, linuxpc::Transport::Smi);
    PutMsr(rig.fake, kProcessorConfig, board.msrs.at(kProcessorConfig));
    const platform::Services before = platform::Current();
    platform::Install(rig.pc->Services());
    Destroy(Create<HardwareAccess>());
    platform::Install(before);
    EXPECT_EQ(MsrInFile(rig.fake, kProcessorConfig), board.msrs.at(kProcessorConfig) | (uint64_t{1} << 46));
}

TEST(LinuxMsrTest, AMissingMsrFileLoadsTheModuleOnceThenFaults) {
    LinuxPcRig rig(sim::DemoBoard(), {}, linuxpc::Transport::Smi);
    std::filesystem::remove(rig.fake.Path("dev/cpu/0/msr"));
    for (int i = 0; i < 2; ++i) {
        try {
            rig.pc->Machine().ReadMsr(kProcessorConfig);
            FAIL() << "an MSR was read without its file";
        } catch (const host::RunEnd& end) {
            EXPECT_EQ(end.kind, host::EndKind::Fault);
            EXPECT_EQ(end.text, "cannot open " + rig.fake.Path("dev/cpu/0/msr").string() +
                                    " (the msr module): No such file or directory");
        }
    }
    EXPECT_EQ(rig.kernel.calls, std::vector<std::string>{"modprobe msr"});
}

// The upper CMOS bank is found behind whichever index port the board gives
// it, and none is named on a board without one.
TEST(LinuxProbeTest, NamesThePortsOfTheUpperCmosBank) {
    const struct {
        uint16_t port;
        std::optional<std::string> named;
    } cases[] = {{0x72, "72h/73h"}, {0x74, "74h/75h"}, {0, std::nullopt}};
    for (const auto& c : cases) {
        sim::Board board = sim::DemoBoard();
        board.cmos.upperBankPort = c.port;
        LinuxPcRig rig(board, {}, linuxpc::Transport::Smi, false);
        const linuxpc::ProbeReport report = linuxpc::Probe(*rig.pc);
        EXPECT_TRUE(report.cmosRead);
        EXPECT_EQ(report.cmosUpperBank, c.named) << std::hex << c.port;
    }
}

} // namespace
