#pragma once
// The flash request as a board shows it after the restart, decoded, and
// where the staging file it names lies: the path has no drive, so each FAT
// file system the board offers is searched for it.
#include <optional>
#include <string>
#include <vector>

#include "host/staged/BoardView.h"
#include "host/staged/FlashRequestData.h"

namespace request {

using staged::BoardView;
using staged::RequestRead;

struct PendingRequest {
    RequestRead read;
    std::optional<staged::FlashRequestData> request; // when the data decodes
    std::string undecodable;                         // why it does not
    std::vector<std::string> searched;               // the FAT roots
    std::vector<std::string> found;                  // the file on each root that holds it

    bool Present() const { return read.kind != RequestRead::Kind::Absent; }
};

PendingRequest FindPendingRequest(BoardView& board);

} // namespace request
