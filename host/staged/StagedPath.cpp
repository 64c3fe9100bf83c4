/*
 * Finds staging files on the host. FindUnder maps `root` as drive C: and lets DosPaths resolve the
 * drive-less request path to an existing regular file. FindStagingFiles walks the folders below
 * `root` in sorted order, staying on root's device.
 */
#include "host/staged/StagedPath.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>

#include "host/dos/DosPaths.h"

namespace staged {

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsStagingName(const std::string& name) {
    static const char kName[] = "DOSROM";
    if (name.size() != sizeof kName - 1) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // Only ASCII a to z are folded to upper case.
        char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        if (c != kName[i]) return false;
    }
    return true;
}

void Search(const std::filesystem::path& folder, dev_t device, int depth, std::vector<std::string>& found) {
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    // A folder that cannot be listed adds nothing, and the walk goes on without an error.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(it->path());
    }
    // Sorting gives the name order that the header promises.
    std::sort(entries.begin(), entries.end());
    for (const std::filesystem::path& entry : entries) {
        struct stat info;
        // lstat does not follow links, so a symbolic link is neither file nor folder and is
        // skipped. Entries on another device are skipped as well.
        if (::lstat(entry.c_str(), &info) != 0 || info.st_dev != device) continue;
        if (S_ISREG(info.st_mode) && IsStagingName(entry.filename().string())) found.push_back(entry.string());
        if (S_ISDIR(info.st_mode) && depth > 0) Search(entry, device, depth - 1, found);
    }
}

} // namespace

std::optional<std::string> FindUnder(const std::string& root, const std::string& dosPath) {
    host::DosConfig config;
    config.drives['C'] = root;
    std::optional<std::string> path = host::DosPaths(config).Resolve("C:" + dosPath);
    if (!path || !IsRegularFile(*path)) return std::nullopt;
    return path;
}

std::vector<std::string> FindStagingFiles(const std::string& root, int depth) {
    std::vector<std::string> found;
    struct stat info;
    if (::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return found;
    Search(root, info.st_dev, depth, found);
    return found;
}

} // namespace staged
