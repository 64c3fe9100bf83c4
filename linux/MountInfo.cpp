/*
 * Reads mountinfo under the root and keeps only the lines whose file system type, found after the
 * "-" separator, is vfat, msdos or fat. The root, mount point and source fields are unescaped.
 * Lines with too few fields, no separator, or no type or source are skipped.
 */
#include "linux/MountInfo.h"

#include <fstream>
#include <sstream>

namespace linuxpc {

namespace {

// mountinfo writes blanks, tabs, line ends and backslashes as \ooo.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // An escape is a backslash followed by three octal digits, the first of them at most 3;
        // e.g. \040 becomes a blank. Any other backslash is kept as it is.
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

std::vector<FatMountLine> ReadFatMountLines(const Root& root) {
    std::ifstream in(root.Path("/proc/self/mountinfo"));
    return ParseFatMountLines(in);
}

std::vector<FatMountLine> ParseFatMountLines(std::istream& in) {
    std::vector<FatMountLine> lines;
    std::string line;
    // id parent major:minor root mount-point options [optional fields] - type source super-options
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, numbers, mountRoot, mountPoint, options, field;
        if (!(fields >> id >> parent >> numbers >> mountRoot >> mountPoint >> options)) continue;
        // Skips the optional fields, whose number varies, up to the "-" separator.
        while (fields >> field && field != "-") {}
        std::string type, source;
        // A line without the separator, or without a type and source after it, is skipped, as is
        // any type that is not FAT.
        if (field != "-" || !(fields >> type >> source) || !IsFat(type)) continue;
        lines.push_back(FatMountLine{numbers, Unescaped(mountRoot), Unescaped(mountPoint), Unescaped(source)});
    }
    return lines;
}

} // namespace linuxpc
