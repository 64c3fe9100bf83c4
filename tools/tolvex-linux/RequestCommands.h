#pragma once
// tolvex-linux status, cancel and result (request/Commands.h) answer about
// this PC after the reboot (as root), with the same verdicts, texts and
// exit statuses as tolvex-pc's on a simulated board.
#include <string>

#include "request/Commands.h"

namespace tolvexlinux {

// This PC, its firmware variables reached through --variables.
class ThisPcAccess : public request::BoardAccess {
public:
    void Declare(CLI::App& sub) override;
    int With(const std::string& command, const std::function<int(request::BoardView&)>& answer) override;
    std::string MoreStatuses() const override { return " 3: a read stopped on a range the kernel refused."; }
    std::string WhereFilesAre() const override { return "on the mounted FAT file systems"; }

private:
    std::string variables_;
};

} // namespace tolvexlinux
