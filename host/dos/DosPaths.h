#pragma once
// DOS paths on host folders: drive letters mapped to folders, backslash
// (or slash) separators, "." and "..", a current drive with its current
// directory, and case-insensitive names: a DOS name finds the host entry
// whatever its case; a name that does not exist yet gets its upper-case form.
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace host {

class CopyProgress;

struct DosConfig {
    std::map<char, std::string> drives; // 'C' -> host folder
    char currentDrive = 'C';
    std::string currentDirectory = "\\"; // on the current drive; other drives are at their root
    std::string programPath = "C:\\TOLVEX.EXE";
    // Told of every byte written to the staging copy ("DOSROM.$$$"), and of its close.
    std::shared_ptr<CopyProgress> stagingProgress;
};

class DosPaths {
public:
    explicit DosPaths(const DosConfig& config);

    // The host path for a DOS path: the existing entry, or for a missing last
    // component the path it would be created at. None when the drive is not
    // mapped, a folder on the way is missing or a name holds a character DOS
    // does not allow.
    std::optional<std::string> Resolve(const std::string& dosPath) const;
    char CurrentDrive() const { return currentDrive_; }

private:
    std::map<char, std::string> drives_;
    char currentDrive_;
    std::string currentDirectory_;
};

} // namespace host
