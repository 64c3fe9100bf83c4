#pragma once
// statfs and stat answers for tests: each folder given an FsStat answers for
// every path under it (the longest match wins); other paths are unreachable.
#include <cerrno>
#include <map>
#include <string>

#include "linux/FileSystems.h"

namespace fakeroot {

class FakeFileSystems : public linuxpc::FileSystems {
public:
    std::optional<linuxpc::FsStat> Stat(const std::string& path, int& error) override {
        const linuxpc::FsStat* best = nullptr;
        size_t length = 0;
        for (const auto& [folder, stat] : folders) {
            bool under = path == folder || (path.rfind(folder + "/", 0) == 0);
            if (under && folder.size() >= length) {
                best = &stat;
                length = folder.size();
            }
        }
        if (best == nullptr) {
            error = ENOENT;
            return std::nullopt;
        }
        return *best;
    }

    std::map<std::string, linuxpc::FsStat> folders;
};

// A FAT file system of `clusters` clusters of `clusterBytes`, `free` of them free, on device major:minor.
inline linuxpc::FsStat Fat(uint64_t clusterBytes, uint64_t clusters, uint64_t free, unsigned major = 8,
                           unsigned minor = 17) {
    return linuxpc::FsStat{linuxpc::kMsdosMagic, clusterBytes, clusters, free, major, minor};
}

} // namespace fakeroot
