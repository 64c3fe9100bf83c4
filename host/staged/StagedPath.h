#pragma once
// Where a staging file lies on a FAT file system standing as drive C:: the
// request's path has no drive, and FAT names match whatever their case.
#include <optional>
#include <string>
#include <vector>

namespace staged {

// The existing regular file that the drive-less DOS path (\TOOLS\DOSROM)
// names under the folder `root`; none when there is none.
std::optional<std::string> FindUnder(const std::string& root, const std::string& dosPath);

// Files named DOSROM (any case) under `root`, at most `depth` folders down,
// in name order, staying on root's file system.
std::vector<std::string> FindStagingFiles(const std::string& root, int depth);

} // namespace staged
