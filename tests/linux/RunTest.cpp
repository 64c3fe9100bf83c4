// Whole runs of the tool on the Linux backend over a fake root made from
// the demo board: the flash request through either transport, the restart
// under legacy boot and under UEFI.
#include <gtest/gtest.h>

#include <fstream>

#include "LinuxPcRig.h"
#include "app/Entry.h"
#include "app/ImageBytes.h"
#include "linux/BootMode.h"

namespace {

// Owner GUID under which the SMI run's request variable is looked up in the fake firmware store.
const host::Guid RequestGuid = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                                0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};
// Path, relative to the fake root, of the efivarfs file that the efivarfs run is expected to leave
// the request in.
const char* RequestFile = "sys/firmware/efi/efivars/NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";

// Writes an 8 MiB (8u << 20) filler image as NEW.ROM on the rig's drive, which every run here
// names through /ROM:NEW.ROM.
void PutImage(const TestFolder& drive) {
    std::vector<uint8_t> image = Filler(8u << 20);
    std::ofstream(drive.Host("NEW.ROM"), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}

// Runs ToolMain on the rig's simulated PC with the given switches and returns how the run ended,
// its status and its text.
linuxpc::Outcome RunTool(LinuxPcRig& rig, const std::vector<std::string>& switches) {
    return linuxpc::Run(*rig.pc, ToolMain, switches);
}

// The SMI run goes first because its stored variable and console output are what the efivarfs run
// is compared against.
TEST(LinuxRunTest, BothTransportsLeaveTheSameRequest) {
    LinuxPcRig smi(sim::DemoBoard(), {}, linuxpc::Transport::Smi);
    PutImage(smi.drive);
    linuxpc::Outcome viaSmi = RunTool(smi, {"/ROM:NEW.ROM", "/X", "/NR"});
    // The end kind is checked before the status, so a run that faulted or restarted reports its
    // text rather than a meaningless status.
    ASSERT_EQ(viaSmi.ended, host::EndKind::Exit) << viaSmi.text;
    ASSERT_EQ(viaSmi.status, 0) << smi.out.str();
    const sim::NvramVariable* stored = smi.fake.store.Find(u"NoxELUtility", RequestGuid);
    ASSERT_NE(stored, nullptr);
    // Exactly one SMI is expected; its registers must match these values, with ESI 32 bytes past
    // EBX and the SMI port taken from the fake firmware.
    ASSERT_EQ(smi.instructions.smis.size(), 1u);
    const linuxpc::SmiCall& call = smi.instructions.smis[0];
    EXPECT_EQ(call.eax, 0x03EFu);
    EXPECT_EQ(call.edx, smi.fake.firmware.smiPort);
    EXPECT_EQ(call.esi, call.ebx + 32);
    EXPECT_EQ(call.ecx, 0u);
    EXPECT_EQ(call.edi, 0u);
    EXPECT_TRUE(std::filesystem::exists(smi.drive.Host("DOSROM")));

    // These are the root options that the UEFI case of the restart test also uses; this run goes
    // through efivarfs, so no SMI may occur.
    LinuxPcRig efi(sim::DemoBoard(), {true, true, false}, linuxpc::Transport::Efivarfs);
    PutImage(efi.drive);
    linuxpc::Outcome viaEfivarfs = RunTool(efi, {"/ROM:NEW.ROM", "/X", "/NR"});
    ASSERT_EQ(viaEfivarfs.ended, host::EndKind::Exit) << viaEfivarfs.text;
    ASSERT_EQ(viaEfivarfs.status, 0) << efi.out.str();
    EXPECT_TRUE(efi.instructions.smis.empty());
    std::vector<uint8_t> file = efi.fake.Bytes(RequestFile);
    // An efivarfs file is the 4-byte little-endian attribute word followed by the data; with
    // attributes 7 the file starts 07 00 00 00.
    std::vector<uint8_t> expected = {static_cast<uint8_t>(stored->attributes), 0, 0, 0};
    expected.insert(expected.end(), stored->data.begin(), stored->data.end());
    EXPECT_EQ(stored->attributes, 7u);
    EXPECT_EQ(file, expected);
    EXPECT_EQ(efi.out.str(), smi.out.str());

    // A20 stays as Linux keeps it: port 92h is never written.
    EXPECT_TRUE(smi.WritesTo(0x92).empty());
    EXPECT_TRUE(efi.WritesTo(0x92).empty());
}

// Each case builds a fresh rig and runs with /C; both must end in a restart after a sync and then
// a reboot call, in that order.
TEST(LinuxRunTest, RestartSetsTheWarmBootWordOnlyUnderLegacyBoot) {
    struct Case {
        const char* label;
        fakeroot::Options root;
        linuxpc::Transport transport;
        uint16_t warmBoot;
    };
    const Case cases[] = {
        {"legacy", {}, linuxpc::Transport::Smi, 0x1234},
        {"uefi", {true, true, false}, linuxpc::Transport::Efivarfs, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LinuxPcRig rig(sim::DemoBoard(), c.root, c.transport);
        PutImage(rig.drive);
        linuxpc::Outcome outcome = RunTool(rig, {"/ROM:NEW.ROM", "/X", "/C"});
        ASSERT_EQ(outcome.ended, host::EndKind::Restart) << outcome.text << rig.out.str();
        EXPECT_EQ(rig.kernel.calls, (std::vector<std::string>{"sync", "reboot"}));
        std::ifstream mem(rig.fake.Path("dev/mem"), std::ios::binary);
        // The two bytes at 472h of the fake /dev/mem are combined low byte first, so bytes 34h 12h
        // give 1234h; the UEFI case expects zero.
        mem.seekg(0x472);
        uint8_t word[2] = {};
        mem.read(reinterpret_cast<char*>(word), 2);
        EXPECT_EQ(word[0] | (word[1] << 8), c.warmBoot);
    }
}

// When the kernel refuses reboot with EPERM, the run ends as a Fault whose text is "reboot: "
// followed by the error's message.
TEST(LinuxRunTest, RefusedRebootEndsTheRunAsAFault) {
    LinuxPcRig rig(sim::DemoBoard(), {}, linuxpc::Transport::Smi);
    PutImage(rig.drive);
    rig.kernel.rebootError = EPERM;
    linuxpc::Outcome outcome = RunTool(rig, {"/ROM:NEW.ROM", "/X", "/C"});
    EXPECT_EQ(outcome.ended, host::EndKind::Fault);
    EXPECT_EQ(outcome.text, "reboot: Operation not permitted");
}

} // namespace
