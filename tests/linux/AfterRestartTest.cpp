// status, cancel and result on the fake root: the request through efivarfs
// and through the SMI handler, the staging file searched on the mounted FAT
// file systems, the variable deleted before the file.
#include <gtest/gtest.h>

#include "LinuxPcRig.h"
#include "host/Ucs2Text.h"
#include "linux/BoardAfterRestart.h"
#include "linux/FatFolders.h"
#include "request/Cancel.h"
#include "request/Result.h"
#include "request/Status.h"
#include "support/StagingFileBytes.h"

namespace {

using namespace stagingbytes;

// The request variable as efivarfs shows it in the fake root: the variable name, a hyphen, then
// the GUID.
const char* const kRequestFile = "sys/firmware/efi/efivars/NoxELUtility-bbd1fc96-035d-41e6-a79c-7c5f9dac5108";
// Mount table lines: /mnt/usb and /media/again mount the same vfat device 8:17; /mnt/bind mounts
// folder /sub of its device, not the device's root; the msdos mount point writes its space as
// \040. The proc and ext4 lines are not FAT.
const char* const kMountInfo = "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
                               "30 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                               "40 30 8:17 / /mnt/usb rw,relatime - vfat /dev/sdb1 rw,fmask=0022\n"
                               "41 30 8:17 / /media/again rw - vfat /dev/sdb1 rw\n"
                               "42 30 8:18 /sub /mnt/bind rw - vfat /dev/sdb2 rw\n"
                               "43 30 8:33 / /mnt/with\\040space rw shared:5 - msdos /dev/sdc1 rw\n";

// Creates any missing parent folders, then writes the bytes unchanged in binary mode.
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The demo board's model, version 1.10 from 2026/10/01, minimum 1.10.
Bytes Staged() { return StagingFile(Image(Block("DEMO-B450M", 1, 10, 1, 10))); }

// An efivarfs file starts with the variable's 4-byte attribute word, here 7 little endian,
// followed by the variable data built from the staging file path.
void PutRequestFile(const fakeroot::FakeRoot& fake, const std::string& path) {
    Bytes file{7, 0, 0, 0};
    Bytes data = RequestData(path);
    file.insert(file.end(), data.begin(), data.end());
    WriteBytes(fake.Path(kRequestFile), file);
}

class AfterRestartTest : public ::testing::Test {
protected:
    // One rig serves both transports. The view reads through the same simulated PC and kernel with
    // the same transport, so tests can act on rig.fake and observe the result through view.
    explicit AfterRestartTest(linuxpc::Transport transport = linuxpc::Transport::Efivarfs,
                              sim::Board board = sim::DemoBoard())
        : rig(board, {true, transport == linuxpc::Transport::Efivarfs, false}, transport,
              transport == linuxpc::Transport::Smi),
          view(*rig.pc, rig.kernel, transport) {
        // Each test starts with the same mount table, so the same FAT roots are searched.
        fakeroot::WriteFile(rig.fake.Path("proc/self/mountinfo"), kMountInfo);
    }

    LinuxPcRig rig;
    linuxpc::BoardAfterRestart view;
};

TEST(FatMountsTest, ListsEachFatFileSystemOnceAtItsRoot) {
    TestFolder root("fat-root");
    fakeroot::WriteFile(root.Host("proc/self/mountinfo"), kMountInfo);
    std::vector<linuxpc::FatFolder> mounts = linuxpc::MountedFatFileSystems(linuxpc::Root(root.Path().string()));
    // From the table only /mnt/usb and /mnt/with space count: /media/again repeats device 8:17 and
    // /mnt/bind is not at its device's root. The \040 is turned back into a space.
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].folder, root.Host("mnt/usb").string());
    EXPECT_EQ(mounts[0].device, "/dev/sdb1");
    EXPECT_EQ(mounts[1].folder, root.Host("mnt/with space").string());
    EXPECT_EQ(mounts[1].device, "/dev/sdc1");
    // A root with no mountinfo file gives an empty list.
    EXPECT_TRUE(linuxpc::MountedFatFileSystems(linuxpc::Root(root.Host("nothing").string())).empty());
}

TEST_F(AfterRestartTest, StatusFindsTheFileOnAMountedFatFileSystem) {
    // With no request the verdict is NothingPending, but the firmware block the board runs is
    // still read and reported.
    request::StatusReport nothing = request::Status(view);
    EXPECT_EQ(nothing.verdict, request::StatusReport::Verdict::NothingPending);
    ASSERT_TRUE(nothing.running.has_value());
    EXPECT_EQ(std::string(nothing.running->ModelName), "DEMO-B450M");

    PutRequestFile(rig.fake, "\\TOOLS\\DOSROM");
    request::StatusReport missing = request::Status(view);
    EXPECT_EQ(missing.verdict, request::StatusReport::Verdict::PendingMissing);
    EXPECT_EQ(missing.summary,
              "pending but the staging file \\TOOLS\\DOSROM is missing (not on any mounted FAT file system)");

    // The request names \TOOLS\DOSROM and the file sits at tools/dosrom, so the lookup has to
    // match names whatever their case.
    WriteBytes(rig.fake.Path("mnt/with space/tools/dosrom"), Staged());
    request::StatusReport whole = request::Status(view);
    EXPECT_EQ(whole.verdict, request::StatusReport::Verdict::PendingWhole) << whole.summary;
    // Both FAT roots are searched, in mount table order, even though the file is only on the
    // second one.
    EXPECT_EQ(whole.pending.searched,
              (std::vector<std::string>{rig.fake.Path("mnt/usb").string(), rig.fake.Path("mnt/with space").string()}));
    EXPECT_EQ(whole.pending.found, std::vector<std::string>{rig.fake.Path("mnt/with space/tools/dosrom").string()});
    EXPECT_EQ(request::StatusExit(whole), request::kStatusWhole);
    EXPECT_EQ(view.Stopped(), "");
}

// Records, at each removal, whether the request variable was still there.
class RecordingView : public staged::BoardView {
public:
    RecordingView(staged::BoardView& inner, std::filesystem::path variable, bool deleteFails)
        : inner_(inner), variable_(std::move(variable)), deleteFails_(deleteFails) {}
    std::optional<FirmwareInfoBlock> RunningBlock() override { return inner_.RunningBlock(); }
    staged::RequestRead ReadRequest() override { return inner_.ReadRequest(); }
    std::string DeleteRequest() override {
        log.push_back("delete request");
        // A non-empty returned string is treated as a failure, so "refused" makes the delete fail
        // without touching the variable.
        return deleteFails_ ? "refused" : inner_.DeleteRequest();
    }
    std::vector<std::string> FatRoots() override { return inner_.FatRoots(); }
    std::string FatRootsName() const override { return inner_.FatRootsName(); }
    std::string RemoveFile(const std::string& path) override {
        // Checks whether the variable file still exists at the moment of removal, which shows
        // whether the delete came first.
        log.push_back(std::string("remove file, request ") + (std::filesystem::exists(variable_) ? "there" : "gone"));
        return inner_.RemoveFile(path);
    }

    std::vector<std::string> log;

private:
    staged::BoardView& inner_;
    std::filesystem::path variable_;
    bool deleteFails_;
};

TEST_F(AfterRestartTest, CancelDeletesTheVariableFirstThenTheFile) {
    PutRequestFile(rig.fake, "\\TOOLS\\DOSROM");
    WriteBytes(rig.fake.Path("mnt/usb/TOOLS/DOSROM"), Staged());

    RecordingView refusing(view, rig.fake.Path(kRequestFile), true);
    // When the delete fails, Cancel reports failure, makes no attempt to remove the file, and the
    // staging file stays.
    request::CancelReport refused = request::Cancel(refusing, false);
    EXPECT_EQ(refused.status, request::kCancelFailed);
    EXPECT_EQ(refusing.log, std::vector<std::string>{"delete request"});
    EXPECT_TRUE(std::filesystem::exists(rig.fake.Path("mnt/usb/TOOLS/DOSROM")));

    RecordingView recording(view, rig.fake.Path(kRequestFile), false);
    // The successful cancel deletes the variable first and only then removes the file, when the
    // variable is already gone.
    request::CancelReport done = request::Cancel(recording, false);
    EXPECT_EQ(done.status, request::kCancelDone);
    EXPECT_EQ(recording.log, (std::vector<std::string>{"delete request", "remove file, request gone"}));
    EXPECT_FALSE(std::filesystem::exists(rig.fake.Path(kRequestFile)));
    EXPECT_FALSE(std::filesystem::exists(rig.fake.Path("mnt/usb/TOOLS/DOSROM")));
    // The kernel sees two syncs over the successful cancel.
    EXPECT_EQ(rig.kernel.calls, (std::vector<std::string>{"sync", "sync"}));
    EXPECT_EQ(done.text, "Withdrew the flash request for \\TOOLS\\DOSROM.\nRemoved " +
                             rig.fake.Path("mnt/usb/TOOLS/DOSROM").string() + ".\n");

    // A cancel with nothing pending still ends as done and says there was nothing to withdraw.
    request::CancelReport again = request::Cancel(view, false);
    EXPECT_EQ(again.status, request::kCancelDone);
    EXPECT_EQ(again.text, "Nothing pending: no flash request to withdraw.\n");
}

class SmiAfterRestartTest : public AfterRestartTest {
protected:
    SmiAfterRestartTest() : AfterRestartTest(linuxpc::Transport::Smi) {}
};

TEST_F(SmiAfterRestartTest, ReadsAndDeletesTheRequestThroughTheHandler) {
    const std::u16string name = *host::Ucs2FromUtf8("NoxELUtility");
    // The variable goes straight into the fake store that the handler serves, with the same
    // attribute word 7; no efivarfs file is involved.
    ASSERT_EQ(rig.fake.store.Set(name, staged::RequestGuid(), 7, RequestData("\\DOSROM")), 0);
    WriteBytes(rig.fake.Path("mnt/usb/DOSROM"), Staged());

    request::StatusReport status = request::Status(view);
    EXPECT_EQ(status.verdict, request::StatusReport::Verdict::PendingWhole) << status.summary;
    ASSERT_EQ(rig.instructions.smis.size(), 1u);
    // The status check costs exactly one SMI, a get whose low 16 bits of EAX are 01EFh.
    EXPECT_EQ(rig.instructions.smis[0].eax & 0xFFFF, 0x01EFu); // a get

    // The second argument true keeps the staging file, so only the request is withdrawn.
    request::CancelReport cancel = request::Cancel(view, true);
    EXPECT_EQ(cancel.status, request::kCancelDone) << cancel.text;
    EXPECT_EQ(rig.fake.store.Find(name, staged::RequestGuid()), nullptr);
    ASSERT_EQ(rig.instructions.smis.size(), 3u); // a get, then the zero-size set
    EXPECT_EQ(rig.instructions.smis[2].eax & 0xFFFF, 0x03EFu);
    EXPECT_TRUE(std::filesystem::exists(rig.fake.Path("mnt/usb/DOSROM"))); // --keep-file
    EXPECT_EQ(view.Stopped(), "");
}

// The demo board once it runs the staged image's firmware.
sim::Board UpdatedBoard() {
    sim::Board board = sim::DemoBoard();
    sim::InfoBlockConfig& block = board.firmware.blocks.at(0);
    block.major = 1;
    block.minor = 10;
    block.year = 2026;
    block.month = 10;
    block.day = 1;
    return board;
}

class UpdatedAfterRestartTest : public AfterRestartTest {
protected:
    UpdatedAfterRestartTest() : AfterRestartTest(linuxpc::Transport::Efivarfs, UpdatedBoard()) {}
};

// A staged file alone gives NotAppliedYet while the request variable exists. Once the variable is
// removed with the board unchanged, the verdict is NotApplied and names the file that was found.
TEST_F(AfterRestartTest, ResultBeforeTheFirmwareActsAndWhenItDidNot) {
    EXPECT_EQ(request::Result(view, "").verdict, request::ResultReport::Verdict::NothingStaged);
    PutRequestFile(rig.fake, "\\DOSROM");
    WriteBytes(rig.fake.Path("mnt/usb/DOSROM"), Staged());
    EXPECT_EQ(request::Result(view, "").verdict, request::ResultReport::Verdict::NotAppliedYet);
    std::filesystem::remove(rig.fake.Path(kRequestFile));
    request::ResultReport report = request::Result(view, "");
    EXPECT_EQ(report.verdict, request::ResultReport::Verdict::NotApplied);
    EXPECT_EQ(report.stagingFile, rig.fake.Path("mnt/usb/DOSROM").string());
    EXPECT_EQ(request::ResultExit(report), request::kResultNotApplied);
}

// Two candidate files lie on the FAT roots: an older 1.6 image and the staged one. With no name
// given, the verdict is Updated and reports the version the board now runs.
TEST_F(UpdatedAfterRestartTest, ResultOnceTheFirmwareRunsTheStagedImage) {
    WriteBytes(rig.fake.Path("mnt/usb/OLD/DOSROM"), StagingFile(Image(Block("DEMO-B450M", 1, 6))));
    WriteBytes(rig.fake.Path("mnt/with space/DOSROM"), Staged());
    request::ResultReport report = request::Result(view, "");
    EXPECT_EQ(report.verdict, request::ResultReport::Verdict::Updated) << report.summary;
    EXPECT_EQ(report.summary, "updated: the firmware now runs P1.10 (2026/10/01), the staged version");
    // The file named decides when one is given.
    report = request::Result(view, rig.fake.Path("mnt/usb/OLD/DOSROM").string());
    EXPECT_EQ(report.verdict, request::ResultReport::Verdict::NotApplied);
}

} // namespace
