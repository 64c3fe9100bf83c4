/*
 * Gives each request command a SimBoardView built from the board options.
 */
#include "RequestCommands.h"

namespace tolvexpc {

int SimBoardAccess::With(const std::string&, const std::function<int(request::BoardView&)>& answer) {
    SimBoardView board(options_);
    return answer(board);
}

} // namespace tolvexpc
