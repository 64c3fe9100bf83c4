/*
 * Maps DOS paths onto host folders, one folder per drive letter. Resolve splits the path, applies
 * "." and "..", checks each name, then walks the host folder matching names in any case; a last
 * name with no match is upper-cased to name a new file.
 */
#include "host/dos/DosPaths.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace host {

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

bool ValidName(const std::string& name) {
    for (unsigned char c : name) {
        // A control character or any of <>|"*?: makes the name invalid, and Resolve then gives
        // nothing.
        if (c < 0x20 || std::string("<>|\"*?:").find(static_cast<char>(c)) != std::string::npos) return false;
    }
    return true;
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            // Both separators split, and the empty parts left by doubled or leading separators
            // stay in for Resolve to skip.
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// The entry of `folder` named `name` in any case: the exact name first, else
// the first of the matching names in byte order.
std::optional<std::filesystem::path> FindEntry(const std::filesystem::path& folder, const std::string& name) {
    std::error_code error;
    // An exact match is taken without listing the folder; a listing error ends the search with
    // what was found so far.
    if (std::filesystem::exists(folder / name, error)) return folder / name;
    std::optional<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Keeping the smallest path makes the choice stable: with "ABC" and "abc" both present,
        // "Abc" finds "ABC".
        if (SameName(it->path().filename().string(), name) && (!found || it->path() < *found)) found = it->path();
    }
    return found;
}

} // namespace

DosPaths::DosPaths(const DosConfig& config)
    : currentDrive_(Upper(config.currentDrive)), currentDirectory_(config.currentDirectory) {
    for (const auto& [letter, folder] : config.drives) drives_[Upper(letter)] = folder;
}

std::optional<std::string> DosPaths::Resolve(const std::string& dosPath) const {
    char drive = currentDrive_;
    std::string rest = dosPath;
    // Only a letter followed by a colon counts as a drive; "C:" alone leaves `rest` empty and is
    // refused below.
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        drive = Upper(rest[0]);
        rest = rest.substr(2);
    }
    auto mapped = drives_.find(drive);
    if (mapped == drives_.end() || rest.empty()) return std::nullopt;
    if (rest.back() == '\\' || rest.back() == '/') return std::nullopt; // names a folder, not a file
    bool absolute = rest[0] == '\\' || rest[0] == '/';
    // Only the current drive has a current directory: a relative path on another drive starts at
    // that drive's folder. With directory "\TOOLS", "..\DATA\x.txt" becomes
    // "\TOOLS\..\DATA\x.txt".
    std::string full = absolute || drive != currentDrive_ ? rest : currentDirectory_ + "\\" + rest;

    std::vector<std::string> names;
    for (const std::string& part : Split(full)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." with no name before it is dropped, so "\..\A" resolves as "\A".
            if (!names.empty()) names.pop_back();
            continue;
        }
        if (!ValidName(part)) return std::nullopt;
        names.push_back(part);
    }
    if (names.empty()) return std::nullopt;

    std::filesystem::path at = mapped->second;
    for (size_t i = 0; i < names.size(); ++i) {
        std::optional<std::filesystem::path> entry = FindEntry(at, names[i]);
        bool last = i + 1 == names.size();
        if (!last) {
            std::error_code error;
            // Each name but the last must exist, in some case, as a folder.
            if (!entry || !std::filesystem::is_directory(*entry, error)) return std::nullopt;
            at = *entry;
        } else if (entry) {
            at = *entry;
        } else {
            std::string upper;
            for (char c : names[i]) upper += Upper(c);
            // A missing last name is upper-cased, so "x.txt" gives "X.TXT".
            at /= upper;
        }
    }
    return at.string();
}

} // namespace host
