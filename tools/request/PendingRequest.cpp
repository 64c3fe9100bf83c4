/*
 * Reads the flash request from the board, decodes it, and looks up its drive-less path under every
 * FAT root the board reports, keeping each match.
 */
#include "request/PendingRequest.h"

#include "host/staged/StagedPath.h"

namespace request {

PendingRequest FindPendingRequest(BoardView& board) {
    PendingRequest pending;
    pending.read = board.ReadRequest();
    if (pending.read.kind != RequestRead::Kind::Present) return pending;
    pending.request = staged::DecodeFlashRequest(pending.read.data, pending.undecodable);
    // Roots are listed only for a request that decodes, so searched stays empty otherwise.
    if (!pending.request) return pending;
    pending.searched = board.FatRoots();
    for (const std::string& root : pending.searched) {
        if (auto file = staged::FindUnder(root, pending.request->path)) pending.found.push_back(*file);
    }
    return pending;
}

} // namespace request
