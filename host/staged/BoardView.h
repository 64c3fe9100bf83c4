#pragma once
// What status, cancel and result need from a board after the restart, the
// same on the simulated PC and on a real one: the running firmware's
// "$CN1368$" block, the flash request variable, and the FAT file systems
// the firmware reads the staging file from.
#include <optional>
#include <string>
#include <vector>

#include "firmware/FirmwareInfoBlock.h"

namespace staged {

struct RequestRead {
    enum class Kind { Absent, Present, Unreadable };
    Kind kind = Kind::Absent;
    std::vector<uint8_t> data;
    std::string why; // Unreadable: what went wrong
};

class BoardView {
public:
    virtual ~BoardView() = default;
    // None when the firmware shows no valid block.
    virtual std::optional<FirmwareInfoBlock> RunningBlock() = 0;
    virtual RequestRead ReadRequest() = 0;
    // Deletes the request variable; empty on success, else why not.
    virtual std::string DeleteRequest() = 0;
    // Host folders of the FAT file systems the firmware could read the
    // staging file from, in the order they are searched.
    virtual std::vector<std::string> FatRoots() = 0;
    // What FatRoots stand for in messages, e.g. "drive C:" or "mounted FAT
    // file system".
    virtual std::string FatRootsName() const = 0;
    // Removes a staging file; empty on success, else why not.
    virtual std::string RemoveFile(const std::string& path) = 0;
};

} // namespace staged
