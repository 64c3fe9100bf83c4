// The mounted FAT file systems from mountinfo, sysfs and udev data under a
// fake root: escaped mount points, the partition and the ESP when udev
// knows its type, other file systems and broken lines left out.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeFileSystems.h"
#include "FakeRoot.h"
#include "linux/FatMounts.h"
#include "linux/MountInfo.h"

namespace {

namespace fs = std::filesystem;

TEST(LinuxFatMountsTest, ListsFatMountsWithTheirPartitionAndSpace) {
    TestFolder root("fat-root");
    fakeroot::WriteFile(root.Host("proc/self/mountinfo"),
                        "22 1 8:2 / / rw shared:1 - ext4 /dev/sda2 rw\n"
                        "30 22 8:1 / /boot/efi rw,relatime shared:5 - vfat /dev/sda1 rw\n"
                        "31 22 8:17 / /media/USB\\040STICK rw master:3 - msdos /dev/sdb1 rw\n"
                        "32 22 0:50 / /mnt/ram rw - tmpfs tmpfs rw\n"
                        "33 22 broken line\n"
                        "34 22 8:33 / /mnt/whole rw - vfat /dev/sdc rw\n");
    fakeroot::WriteFile(root.Host("sys/devices/pci0000:00/block/sda/sda1/uevent"), "DEVNAME=sda1\nPARTN=1\n");
    fs::create_directories(root.Host("sys/dev/block"));
    fs::create_symlink("../../devices/pci0000:00/block/sda/sda1", root.Host("sys/dev/block/8:1"));
    fakeroot::WriteFile(root.Host("run/udev/data/b8:1"), "E:ID_PART_ENTRY_TYPE=C12A7328-F81F-11D2-BA4B-00A0C93EC93B\n");
    fakeroot::WriteFile(root.Host("run/udev/data/b8:17"),
                        "E:ID_PART_ENTRY_TYPE=ebd0a0a2-b9e5-4433-87c0-68b6b72699c7\n");
    fakeroot::FakeFileSystems fileSystems;
    fileSystems.folders["/boot/efi"] = fakeroot::Fat(4096, 131072, 76800, 8, 1);
    fileSystems.folders["/media/USB STICK"] = fakeroot::Fat(16384, 1000, 10, 8, 17);

    std::vector<linuxpc::FatMount> mounts = linuxpc::ListFatMounts(linuxpc::Root(root.Path().string()), fileSystems);

    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(linuxpc::FatMountText(mounts[0]),
              "/boot/efi (/dev/sda1, partition 1 of sda, 512.0 MiB, 300.0 MiB free, EFI system partition)");
    EXPECT_EQ(mounts[0].clusterBytes, 4096u);
    EXPECT_EQ(linuxpc::FatMountText(mounts[1]),
              "/media/USB STICK (/dev/sdb1, 15.6 MiB, 0.2 MiB free, not the EFI system partition)");
    EXPECT_EQ(mounts[1].freeBytes, 163840u);
    // No statfs answer, no sysfs entry, no udev data: sizes 0, ESP unknown.
    EXPECT_EQ(linuxpc::FatMountText(mounts[2]), "/mnt/whole (/dev/sdc, 0.0 MiB, 0.0 MiB free)");
    EXPECT_FALSE(mounts[2].esp.has_value());
}

// Both views of the mounts read mountinfo one way: the three FAT type
// names, any number of optional fields, octal escapes up to \377 (a
// backslash not followed by one stays as it is).
TEST(LinuxFatMountsTest, MountInfoLinesOfFatFileSystems) {
    TestFolder root("mountinfo-root");
    fakeroot::WriteFile(root.Host("proc/self/mountinfo"),
                        "40 1 8:1 / /a\\040b\\011c\\134d rw - vfat /dev/sd\\040a1 rw\n"
                        "41 1 8:2 /sub /e\\400f rw shared:1 master:2 - fat /dev/sda2 rw\n"
                        "42 1 8:3 / /g rw - msdos /dev/sda3 rw\n"
                        "43 1 8:4 / /h rw - ext4 /dev/sda4 rw\n"
                        "44 1 8:5 / /i rw vfat /dev/sda5 rw\n");
    const std::vector<linuxpc::FatMountLine> lines = linuxpc::ReadFatMountLines(linuxpc::Root(root.Path().string()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].mountPoint, "/a b\tc\\d");
    EXPECT_EQ(lines[0].source, "/dev/sd a1");
    EXPECT_EQ(lines[0].numbers, "8:1");
    EXPECT_EQ(lines[1].mountPoint, "/e\\400f");
    EXPECT_EQ(lines[1].root, "/sub");
    EXPECT_EQ(lines[2].source, "/dev/sda3");
}

} // namespace
