// The checks of tolvex-linux run over a fake root: each refusal's exact
// line, with no port touched, no iopl asked and no file written on the
// staging drive or in efivarfs; the passing side of each runs the tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "FakeFileSystems.h"
#include "FakeMachine.h"
#include "FakeRoot.h"
#include "app/Entry.h"
#include "app/ImageBytes.h"
#include "host/FolderLock.h"
#include "linux/StagedRun.h"

namespace {

namespace fs = std::filesystem;

// The passing runs expect a staging file of this 1 MiB image plus the 56 bytes of record and
// trailer.
constexpr uint64_t kImageBytes = 1u << 20;
// The staging file of /ROM:NEW.ROM: the image, its 24-byte record and
// 32-byte trailer, in 4096-byte clusters: 1048632 bytes take 257 clusters.
constexpr uint64_t kStagingClusters = 257;
// The flash request for C:\DOSROM in the store: the name in UCS-2 with its
// zero (26), GUID (16), attributes (4), the store's header of a variable
// (64), the request header (9) and "\DOSROM" in UCS-2 (14).
constexpr uint64_t kRequestStoreBytes = 26 + 16 + 4 + 64 + 9 + 14;

using Files = std::map<std::string, uintmax_t>;

// Walks the folder recursively and maps each path to its size, or 0 for a folder. The error_code
// overload turns a missing folder into an empty map instead of an exception.
Files Listing(const fs::path& folder) {
    Files files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    }
    return files;
}

void WriteFile(const fs::path& path, const std::string& text) { fakeroot::WriteFile(path, text); }

class CheckRig {
public:
    // Writes a 1 MiB NEW.ROM onto the drive folder. Mountinfo lists three mounts: an ext4 root,
    // /boot/efi as vfat from sda1, and the drive folder as vfat from sdb1.
    CheckRig()
        : fake(sim::DemoBoard(), {true, true, false}), drive("linux-drive"), instructions(*fake.pc), frames(0x20) {
        std::vector<uint8_t> image = Filler(kImageBytes);
        std::ofstream(drive.Host("NEW.ROM"), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        // The drive is a FAT partition, the first of sdb, not the ESP; /boot/efi is the ESP.
        WriteFile(fake.Path("proc/self/mountinfo"),
                  "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                  "30 22 8:1 / /boot/efi rw,relatime shared:5 - vfat /dev/sda1 rw,fmask=0077\n"
                  "31 22 8:17 / " +
                      drive.Path().string() + " rw,relatime - vfat /dev/sdb1 rw\n");
        // sda1 carries the EFI system partition type GUID and sdb1 another type, which is why the
        // not-FAT refusal tells the two mounts apart that way.
        Partition("8:1", "sda", "sda1", 1, "C12A7328-F81F-11D2-BA4B-00A0C93EC93B");
        Partition("8:17", "sdb", "sdb1", 1, "0fc63daf-8483-4772-8e79-3d69d8477de4");
        // 131072 blocks of 4096 bytes make 512.0 MiB, with 76800 free giving 300.0 MiB. The
        // drive's 2^20 blocks make 4096.0 MiB, with 2^19 free giving 2048.0 MiB, as the refusal
        // lists them.
        fileSystems.folders["/boot/efi"] = fakeroot::Fat(4096, 131072, 76800, 8, 1);
        fileSystems.folders[drive.Path().string()] = fakeroot::Fat(4096, 1 << 20, 1 << 19);
        // efivarfs has a block size of 1, so its free blocks count bytes. That is why the store
        // cases set freeBlocks straight to a byte count.
        fileSystems.folders[fake.Root() + "/sys/firmware/efi/efivars"] = {
            linuxpc::kEfivarfsMagic, 1, 65536, 40000, 0, 30};
    }

    // Links sys/dev/block/<major:minor> to a device folder whose uevent gives the partition
    // number, and writes a udev data file holding the partition type. The listing in the not-FAT
    // refusal names these, for example "partition 1 of sda".
    void Partition(const std::string& number, const std::string& disk, const std::string& name, int partn,
                   const std::string& type) {
        const fs::path device = fake.Path("sys/devices/pci0000:00/block/" + disk + "/" + name);
        WriteFile(device / "uevent",
                  "MAJOR=8\nDEVNAME=" + name + "\nDEVTYPE=partition\nPARTN=" + std::to_string(partn) + "\n");
        fs::create_directories(fake.Path("sys/dev/block"));
        fs::create_symlink("../../devices/pci0000:00/block/" + disk + "/" + name, fake.Path("sys/dev/block/" + number));
        WriteFile(fake.Path("run/udev/data/b" + number), "S:disk/by-uuid/x\nE:ID_PART_ENTRY_TYPE=" + type + "\n");
    }

    // The capacity and scope files are written only when given, so an empty capacity leaves the
    // file absent, as the unreadable-charge case needs.
    void Battery(const std::string& name, const std::string& capacity, const std::string& status,
                 const std::string& scope = "") {
        const fs::path folder = fake.Path(std::string("sys/class/power_supply/") + name);
        WriteFile(folder / "type", "Battery\n");
        if (!capacity.empty()) WriteFile(folder / "capacity", capacity + "\n");
        WriteFile(folder / "status", status + "\n");
        if (!scope.empty()) WriteFile(folder / "scope", scope + "\n");
    }
    void Mains(bool online) {
        const fs::path folder = fake.Path("sys/class/power_supply/AC");
        WriteFile(folder / "type", "Mains\n");
        WriteFile(folder / "online", online ? "1\n" : "0\n");
    }
    // The bracketed word is the mode in force: [none] passes, and [integrity] or [confidentiality]
    // refuses, naming that mode.
    void Lockdown(const std::string& line) { WriteFile(fake.Path("sys/kernel/security/lockdown"), line + "\n"); }

    // Stages /ROM:NEW.ROM /X /NR with drive C mapped to the test folder and flash requests sent
    // through efivarfs. Each lock-waiting line is collected in waited.
    linuxpc::StagedRun Run(bool ignorePower = false, std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
        linuxpc::StageRequest request;
        request.options.root = linuxpc::Root(fake.Root());
        request.options.dos.drives['C'] = drive.Path().string();
        request.options.dos.programPath = "C:\\TOLVEX.EXE";
        request.options.console.out = &out;
        request.options.console.in = &in;
        request.options.variables = linuxpc::Transport::Efivarfs;
        request.options.frames = frames.Lookup();
        request.switches = {"/ROM:NEW.ROM", "/X", "/NR"};
        request.ignorePower = ignorePower;
        request.lockWait = wait;
        request.lockWaiting = [this](const std::string& line) { waited.push_back(line); };
        return linuxpc::StageRun(instructions, kernel, fileSystems, std::move(request), ToolMain);
    }

    // Merges the drive and efivars listings, so a refusal can be shown to leave both exactly as
    // they were.
    Files Written() const {
        Files files = Listing(drive.Path());
        Files variables = Listing(fake.Path("sys/firmware/efi/efivars"));
        files.insert(variables.begin(), variables.end());
        return files;
    }

    fakeroot::FakeRoot fake;
    TestFolder drive;
    fakeroot::RecordingInstructions instructions;
    fakeroot::RecordingKernel kernel;
    fakeroot::FrameSource frames;
    fakeroot::FakeFileSystems fileSystems;
    std::ostringstream out;
    // Gives the tool one empty line of console input.
    std::istringstream in{"\n"};
    std::vector<std::string> waited;
};

struct Case {
    const char* label;
    std::function<void(CheckRig&)> prepare;
    // prepare alters a fresh rig; ignorePower is passed to Run.
    std::string refusal; // empty: the run goes ahead; "%D" stands for the drive's folder
    bool ignorePower = false;
};

// Replaces each %D with the drive folder, since that path is known only once the rig exists.
std::string WithDrive(std::string text, const CheckRig& rig) {
    for (size_t at = text.find("%D"); at != std::string::npos; at = text.find("%D", at)) {
        text.replace(at, 2, rig.drive.Path().string());
    }
    return text;
}

// Shared by the mains-off case and the case with no mains supply listed, both at 80% and
// discharging.
const char* kOnBattery =
    "this PC runs on its battery (BAT0 at 80%, Discharging): connect the mains adapter, or give --ignore-power";
// %s takes the file system's name, and %D is left for WithDrive.
const char* kNotFat =
    " is on %s, not FAT: the firmware reads the staging file from a FAT file system; map the drive to a folder on one "
    "with --drive C=DIR (mounted FAT file systems: /boot/efi (/dev/sda1, partition 1 of sda, 512.0 MiB, 300.0 MiB "
    "free, EFI system partition); %D (/dev/sdb1, partition 1 of sdb, 4096.0 MiB, 2048.0 MiB free, not the EFI "
    "system partition))";

// snprintf fills in the type, and the drive prefix goes in front.
std::string NotFat(const char* type) {
    char text[1024];
    std::snprintf(text, sizeof text, kNotFat, type);
    return std::string("drive C: (%D)") + text;
}

TEST(LinuxRunChecksTest, EachCheckRefusesWithItsLineBeforeAnythingIsTouched) {
    // Each case changes one thing on a rig that otherwise passes. The mouse's battery has scope
    // Device, so its 5% is ignored. One cluster short leaves 256 × 4096 = 1048576 bytes free
    // against 257 × 4096 = 1052672 needed.
    const Case cases[] = {
        {"lockdown absent", [](CheckRig&) {}, ""},
        {"lockdown none", [](CheckRig& r) { r.Lockdown("[none] integrity confidentiality"); }, ""},
        {"lockdown integrity", [](CheckRig& r) { r.Lockdown("none [integrity] confidentiality"); },
         "kernel lockdown is in force (integrity, /sys/kernel/security/lockdown): it forbids the I/O ports and "
         "/dev/mem the tool uses, with --variables efivarfs too; boot with Secure Boot off or a kernel without "
         "lockdown to stage the update"},
        {"lockdown confidentiality", [](CheckRig& r) { r.Lockdown("none integrity [confidentiality]"); },
         "kernel lockdown is in force (confidentiality, /sys/kernel/security/lockdown): it forbids the I/O ports and "
         "/dev/mem the tool uses, with --variables efivarfs too; boot with Secure Boot off or a kernel without "
         "lockdown to stage the update"},
        {"desktop with a mains supply", [](CheckRig& r) { r.Mains(true); }, ""},
        {"laptop on mains",
         [](CheckRig& r) {
             // With the mains online, a battery that is charging at 80% does not refuse.
             r.Mains(true);
             r.Battery("BAT0", "80", "Charging");
         },
         ""},
        {"on battery at 80%",
         [](CheckRig& r) {
             r.Mains(false);
             r.Battery("BAT0", "80", "Discharging");
         },
         kOnBattery},
        {"on battery at 10%",
         [](CheckRig& r) {
             // On battery, even at 10% the refusal names the battery state and charge, not the 25%
             // limit.
             r.Mains(false);
             r.Battery("BAT0", "10", "Discharging");
         },
         "this PC runs on its battery (BAT0 at 10%, Discharging): connect the mains adapter, or give --ignore-power"},
        {"no mains supply listed, discharging", [](CheckRig& r) { r.Battery("BAT0", "80", "Discharging"); },
         kOnBattery},
        {"on mains at 10%",
         [](CheckRig& r) {
             // On mains, 10% is below 25%, so the low-charge line applies instead.
             r.Mains(true);
             r.Battery("BAT0", "10", "Charging");
         },
         "the battery BAT0 is at 10%, below 25%: charge it first, or give --ignore-power"},
        {"charge unreadable",
         [](CheckRig& r) {
             // No capacity file and status Unknown: the charge cannot be read.
             r.Mains(true);
             r.Battery("BAT0", "", "Unknown");
         },
         "the charge of the battery BAT0 cannot be read (/sys/class/power_supply/BAT0/capacity): give "
         "--ignore-power to run anyway"},
        {"a mouse's battery is not the PC's",
         [](CheckRig& r) { r.Battery("hidpp_battery_0", "5", "Discharging", "Device"); }, ""},
        {"on battery with --ignore-power",
         [](CheckRig& r) {
             // The same state that refuses at 10% on battery goes ahead with ignorePower set.
             r.Mains(false);
             r.Battery("BAT0", "10", "Discharging");
         },
         "", true},
        {"drive on ext4",
         [](CheckRig& r) { r.fileSystems.folders[r.drive.Path().string()].type = linuxpc::kExt4Magic; },
         NotFat("ext4")},
        {"drive on tmpfs",
         [](CheckRig& r) { r.fileSystems.folders[r.drive.Path().string()].type = linuxpc::kTmpfsMagic; },
         NotFat("tmpfs")},
        {"room exactly enough",
         [](CheckRig& r) { r.fileSystems.folders[r.drive.Path().string()].freeBlocks = kStagingClusters; }, ""},
        {"one cluster short",
         [](CheckRig& r) { r.fileSystems.folders[r.drive.Path().string()].freeBlocks = kStagingClusters - 1; },
         "drive C: (%D) has 1048576 bytes free; the staging file C:\\DOSROM needs 1052672 bytes (1048632 in "
         "4096-byte clusters): make room on it, or stage on another FAT disk"},
        {"variable store exactly enough",
         [](CheckRig& r) {
             // 133 bytes free is exactly enough; at 132 the refusal reads "needs 133".
             r.fileSystems.folders[r.fake.Root() + "/sys/firmware/efi/efivars"].freeBlocks = kRequestStoreBytes;
         },
         ""},
        {"variable store short",
         [](CheckRig& r) {
             r.fileSystems.folders[r.fake.Root() + "/sys/firmware/efi/efivars"].freeBlocks = kRequestStoreBytes - 1;
         },
         "the firmware's variable store is full: 132 bytes free, the flash request needs 133 (statfs of "
         "/sys/firmware/efi/efivars); delete variables the firmware no longer needs (old boot entries, crash dumps) "
         "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CheckRig rig;
        c.prepare(rig);
        // Snapshots the drive and efivars before the run, so a refusal can be checked to have
        // written nothing.
        const Files before = rig.Written();
        linuxpc::StagedRun run = rig.Run(c.ignorePower);
        // A refusal must come with no iopl, port access, kernel call, written file or console
        // output. A passing run asks for iopl 3 once, exits with status 0, writes the staging file
        // and sets one variable.
        if (!c.refusal.empty()) {
            EXPECT_EQ(run.refusal, WithDrive(c.refusal, rig));
            EXPECT_TRUE(rig.instructions.iopl.empty());
            EXPECT_TRUE(rig.instructions.ports.empty());
            EXPECT_TRUE(rig.kernel.calls.empty());
            EXPECT_EQ(rig.Written(), before);
            EXPECT_EQ(rig.out.str(), "");
        } else {
            EXPECT_EQ(run.refusal, "");
            EXPECT_EQ(rig.instructions.iopl, std::vector<int>{3});
            EXPECT_FALSE(rig.instructions.ports.empty());
            EXPECT_EQ(run.outcome.ended, host::EndKind::Exit);
            EXPECT_EQ(run.outcome.status, 0) << rig.out.str();
            ASSERT_TRUE(run.staging.has_value());
            EXPECT_TRUE(run.staging->written);
            // 1048576 + 24 + 32 = 1048632 bytes.
            EXPECT_EQ(run.staging->size, kImageBytes + 56);
            // The request for \DOSROM: a 9-byte header and 7 UCS-2 characters.
            ASSERT_EQ(run.variablesSet.size(), 1u);
            EXPECT_EQ(run.variablesSet[0].name, "NoxELUtility");
            EXPECT_EQ(run.variablesSet[0].guid, "bbd1fc96-035d-41e6-a79c-7c5f9dac5108");
            EXPECT_EQ(run.variablesSet[0].attributes, 7u);
            // 9 + 7 × 2 = 23 bytes.
            EXPECT_EQ(run.variablesSet[0].size, 23u);
        }
    }
}

// A FolderLock in this same process holds the lock file, so the holder named is this test's own
// pid. The run waits 200 ms, reports one waiting line, then refuses with the time waited given as
// 0.2 s.
TEST(LinuxRunChecksTest, ASecondRunWaitsForTheLockThenRefusesNamingTheHolder) {
    CheckRig rig;
    fs::create_directories(rig.fake.Path("run/lock"));
    host::FolderLock holder;
    // With a zero wait and no callback, Take must report Locked so that the run finds the lock
    // held.
    ASSERT_EQ(holder.Take(rig.fake.Path("run/lock/tolvex-linux.lock"), "x", std::chrono::milliseconds(0), nullptr),
              host::FolderLock::Result::Locked);
    const Files before = rig.Written();
    linuxpc::StagedRun run = rig.Run(false, std::chrono::milliseconds(200));
    const std::string pid = std::to_string(::getpid());
    EXPECT_EQ(rig.waited,
              std::vector<std::string>{"waiting for this PC (/run/lock/tolvex-linux.lock), in use by process " + pid});
    EXPECT_EQ(run.refusal, "this PC (/run/lock/tolvex-linux.lock) is in use by process " + pid + " (waited 0.2 s)");
    EXPECT_TRUE(rig.instructions.iopl.empty());
    EXPECT_TRUE(rig.instructions.ports.empty());
    EXPECT_EQ(rig.Written(), before);
}

// Lockdown and an ext4 drive both refuse, yet all four checks are listed in order with their
// results, and no lock file is created.
TEST(LinuxRunChecksTest, UnderLockdownTheLockIsNotTakenAndEveryCheckIsStillListed) {
    CheckRig rig;
    rig.Lockdown("none [integrity] confidentiality");
    rig.fileSystems.folders[rig.drive.Path().string()].type = linuxpc::kExt4Magic;
    linuxpc::StagedRun run = rig.Run();
    EXPECT_FALSE(fs::exists(rig.fake.Path("run/lock/tolvex-linux.lock")));
    std::vector<std::string> names;
    // Renders each check as its name followed by ok or refused.
    for (const linuxpc::Check& check : run.checks) names.push_back(check.name + (check.passed ? " ok" : " refused"));
    EXPECT_EQ(names,
              (std::vector<std::string>{"lockdown refused", "power ok", "drive C refused", "variable store ok"}));
}

} // namespace
