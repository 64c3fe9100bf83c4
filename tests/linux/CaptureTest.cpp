// capture over the fake root: the board file it writes loads, and the tool
// runs on it as on the board the fake root was made from.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "LinuxPcRig.h"
#include "app/Entry.h"
#include "app/ImageBytes.h"
#include "hw/HardwareAccess.h"
#include "linux/probe/Capture.h"
#include "sim/Run.h"
#include "sim/board/BoardFile.h"

namespace {

// What one run of the tool leaves: how it ended, its console text, and the data of its request
// variable.
struct SimRun {
    sim::Outcome outcome;
    std::string out;
    std::vector<uint8_t> request;
};

// Runs the tool with the same switches on any board, so the demo board and its captured copy can
// be compared run for run.
SimRun RunOn(const sim::Board& board, const TestFolder& drive) {
    std::ostringstream out;
    std::istringstream in;
    sim::SimPcOptions options;
    options.dos.drives['C'] = drive.Path().string();
    options.dos.programPath = "C:\\TOLVEX.EXE";
    options.console.out = &out;
    options.console.in = &in;
    sim::SimPc pc(board, std::move(options));
    // The NVRAM store is filled from the board's variables and installed as firmware; the run then
    // sets its request into this store.
    sim::NvramStore store(board.firmware.nvram);
    sim::InstalledFirmware firmware = sim::InstallFirmware(pc, store);
    EXPECT_EQ(firmware.error, "");
    SimRun run;
    run.outcome = sim::Run(pc, ToolMain, {"/ROM:NEW.ROM", "/X", "/NR"});
    run.out = out.str();
    const host::Guid guid = {0x96, 0xFC, 0xD1, 0xBB, 0x5D, 0x03, 0xE6, 0x41,
                             0xA7, 0x9C, 0x7C, 0x5F, 0x9D, 0xAC, 0x51, 0x08};
    // An empty request means the tool set no variable under this name and GUID.
    if (const sim::NvramVariable* v = store.Find(u"NoxELUtility", guid)) run.request = v->data;
    return run;
}

// The capture goes through the SMI transport; of the two efivarfs variables, only the tool's
// reaches the board file.
TEST(LinuxCaptureTest, TheToolRunsOnTheCopyAsOnTheBoard) {
    LinuxPcRig rig(sim::DemoBoard(), {false, true, true}, linuxpc::Transport::Smi, false);
    std::filesystem::create_directories(rig.fake.Path("sys/firmware/efi/efivars"));
    // Four attribute bytes then the data 1, 2, 3; the copy keeps only the data, as checked below.
    const std::vector<uint8_t> profile = {7, 0, 0, 0, 1, 2, 3};
    fakeroot::PutAt(rig.fake.Path("sys/firmware/efi/efivars/NOX_USER_DEF_VER-ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"), 0,
                    profile.data(), profile.size());
    fakeroot::PutAt(rig.fake.Path("sys/firmware/efi/efivars/Boot0000-8be4df61-93ca-11d2-aa0d-00e098032b8c"), 0,
                    profile.data(), profile.size());
    TestFolder out("capture");

    linuxpc::CaptureResult result = linuxpc::Capture(*rig.pc, out.Path().string());
    EXPECT_EQ(result.stopped, "");
    // A capture must not raise an SMI, so the handler is named as left out instead of probed; no
    // SMI is recorded either.
    EXPECT_EQ(result.left_out,
              std::vector<std::string>{"SMI variable handler: a capture raises no SMI; board.toml "
                                       "says handler = true, set it to false for a firmware that has none"});
    EXPECT_TRUE(rig.instructions.smis.empty());
    // CPUID and the MSR file from one processor.
    EXPECT_EQ(rig.kernel.calls, std::vector<std::string>{"pin 0"});
    // Status register C (0Ch) is never selected: reading it would take the
    // clock's pending interrupts from the kernel.
    for (const fakeroot::PortAccess& access : rig.instructions.ports) {
        // Bit 7 of the value written to port 70h is the NMI mask, so only the low seven bits
        // select the CMOS register.
        if (access.out && access.port == 0x70) {
            EXPECT_NE(access.value & 0x7F, 0x0Cu);
        }
    }

    std::string error;
    std::optional<sim::Board> copy = sim::LoadBoardFile((out.Path() / "board.toml").string(), error);
    ASSERT_TRUE(copy.has_value()) << error;
    // Boot0000 is dropped; NOX_USER_DEF_VER is kept.
    ASSERT_EQ(copy->firmware.nvram.variables.size(), 1u); // the tool's variables only
    EXPECT_EQ(copy->firmware.nvram.variables[0].data, (std::vector<uint8_t>{1, 2, 3}));

    TestFolder driveA("drive-a"), driveB("drive-b");
    for (const TestFolder* drive : {&driveA, &driveB}) {
        // Each run has its own drive with the same 8 MiB NEW.ROM, so neither run sees what the
        // other one wrote.
        std::vector<uint8_t> image = Filler(8u << 20);
        std::ofstream(drive->Host("NEW.ROM"), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    SimRun original = RunOn(sim::DemoBoard(), driveA);
    SimRun copied = RunOn(*copy, driveB);
    EXPECT_EQ(copied.outcome.ended, host::EndKind::Exit) << copied.outcome.text;
    EXPECT_EQ(copied.outcome.status, 0);
    // The copy must give the same console text and the same request bytes as the board it was
    // captured from.
    EXPECT_EQ(copied.out, original.out);
    EXPECT_FALSE(copied.request.empty());
    EXPECT_EQ(copied.request, original.request);
}

// A file that cannot be written ends the capture with an error, and the
// session is put back all the same: the PCI index register as it was, the
// services and the hardware object of before.
TEST(LinuxCaptureTest, AFailedWriteStillPutsEverythingBack) {
    LinuxPcRig rig(sim::DemoBoard(), {false, true, true}, linuxpc::Transport::Smi, false);
    // A PCI address put in CF8h before the capture, to check that the capture restores the value
    // it finds rather than a fixed one.
    const uint32_t cf8Before = 0x80004321;
    rig.fake.pc->Ports().Out(0xCF8, 4, cf8Before);
    TestFolder out("capture-fails");
    // A folder named rom.bin makes the first file write fail, so the capture throws partway
    // through.
    std::filesystem::create_directories(out.Path() / "rom.bin"); // the first file's name
    const platform::Services before = platform::Current();
    HardwareAccess* hardwareBefore = TheHardware;

    EXPECT_THROW(linuxpc::Capture(*rig.pc, out.Path().string()), std::runtime_error);

    // The capture did use CF8h, so the matching value after it shows a restore, not an untouched
    // port.
    EXPECT_FALSE(rig.WritesTo(0xCF8).empty());
    EXPECT_EQ(rig.fake.pc->Ports().In(0xCF8, 4), cf8Before);
    EXPECT_EQ(platform::Current().machine, before.machine);
    EXPECT_EQ(platform::Current().dos, before.dos);
    EXPECT_EQ(TheHardware, hardwareBefore);
    EXPECT_TRUE(std::filesystem::is_directory(out.Path() / "rom.bin"));
}

// Under UEFI without an RSDP in the ROM area the tables come from sysfs,
// unmapped, and what could not be taken is named in the board file too.
TEST(LinuxCaptureTest, WithoutAnRsdpTheTablesComeFromSysfsAndTheGapsAreNamed) {
    sim::Board board = sim::DemoBoard();
    // Dropping the board's ACPI tables leaves no RSDP in the ROM area for the capture to find.
    board.firmware.acpi.reset();
    LinuxPcRig rig(board, {true, true, true}, linuxpc::Transport::Smi, false);
    // Pinning to processor 0 fails, so CPUID is read on whatever processor the capture runs on,
    // and that gap is named.
    rig.kernel.pinError = EINVAL;
    const std::string facp = "FACP table bytes";
    fakeroot::WriteFile(rig.fake.Path("sys/firmware/acpi/tables/FACP"), facp);
    // Tables under the dynamic subfolder are not top-level tables and are not copied.
    fakeroot::WriteFile(rig.fake.Path("sys/firmware/acpi/tables/dynamic/SSDT1"), "not a top-level table");
    TestFolder out("capture-uefi");

    linuxpc::CaptureResult result = linuxpc::Capture(*rig.pc, out.Path().string());

    EXPECT_EQ(result.stopped, "");
    const std::vector<std::string> named = {
        "CPUID of processor 0: cannot run there (Invalid argument); CPUID comes from another processor than the MSR",
        "ACPI tables in memory: no RSDP in E0000h-FFFFFh (UEFI gives it elsewhere); the tables are copied from "
        "/sys/firmware/acpi/tables as files the board does not map",
        "SMI command port: no FACP found through an RSDP in E0000h-FFFFFh (the copy keeps the simulated PC's default "
        "port)"};
    EXPECT_EQ(result.left_out, named);
    std::ifstream copied(out.Path() / "acpi-FACP.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), facp);
    EXPECT_FALSE(std::filesystem::exists(out.Path() / "acpi-dynamic.bin"));
    std::ifstream file(out.Path() / "board.toml");
    const std::string toml((std::istreambuf_iterator<char>(file)), {});
    // Each gap is written into board.toml as a "# Not captured:" comment line of its own.
    for (const std::string& line : named)
        EXPECT_NE(toml.find("# Not captured: " + line + "\n"), std::string::npos) << line;
    EXPECT_NE(toml.find("# ACPI tables from /sys/firmware/acpi/tables, not mapped (no RSDP in E0000h-FFFFFh): "
                        "acpi-FACP.bin\n"),
              std::string::npos);
    std::string error;
    // The comments and unmapped table files still leave a board file that loads.
    EXPECT_TRUE(sim::LoadBoardFile((out.Path() / "board.toml").string(), error).has_value()) << error;
}

} // namespace
