#pragma once
// A folder on a small tmpfs of its own, to fill a disk in a test. Mounting
// needs root; without it (or where mounting is not allowed) Mounted() is
// false and the test skips itself with Why().
#include <filesystem>
#include <string>

#include <sys/mount.h>
#include <unistd.h>

class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& folder, size_t bytes) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        if (::geteuid() != 0) {
            why_ = "a full disk needs a tmpfs, and mounting one needs root";
            return;
        }
        std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why_ = "cannot mount a tmpfs here";
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    const std::filesystem::path& Path() const { return folder_; }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};
