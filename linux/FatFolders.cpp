#include "linux/FatFolders.h"

#include <fstream>
#include <set>
#include <sstream>

namespace linuxpc {

namespace {

// mountinfo writes blanks, tabs, line ends and backslashes as \ooo.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
            field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

bool IsFat(const std::string& type) { return type == "vfat" || type == "msdos" || type == "fat"; }

} // namespace

std::vector<FatFolder> MountedFatFileSystems(const Root& root) {
    std::vector<FatFolder> mounts;
    std::set<std::string> devices;   // major:minor already listed
    std::ifstream file(root.Path("/proc/self/mountinfo"));
    std::string line;
    while (std::getline(file, line)) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::istringstream in(line);
        std::vector<std::string> fields;
        std::string field;
        while (in >> field) fields.push_back(field);
        size_t dash = 6;
        while (dash < fields.size() && fields[dash] != "-") ++dash;
        if (fields.size() < 5 || dash + 2 >= fields.size()) continue;
        if (!IsFat(fields[dash + 1]) || fields[3] != "/") continue;
        if (!devices.insert(fields[2]).second) continue;
        mounts.push_back(FatFolder{root.Path(Unescaped(fields[4])), Unescaped(fields[dash + 2])});
    }
    return mounts;
}

} // namespace linuxpc
