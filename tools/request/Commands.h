#pragma once
// status, cancel and result as subcommands of a host program. The program
// says only how its board is reached: the options that name it and how it
// is opened; the options, texts and exit statuses of the commands are the
// same in every program.
#include <functional>
#include <memory>
#include <string>

#include "programs/Command.h"
#include "request/PendingRequest.h"

namespace request {

// How a program reaches the board the commands answer about.
class BoardAccess {
public:
    virtual ~BoardAccess() = default;
    // Declares the options naming the board on the subcommand.
    virtual void Declare(CLI::App& sub) = 0;
    // Opens the board for `command` and hands it to `answer`; gives the
    // command's exit status. Refusals are thrown as programs::CommandError.
    virtual int With(const std::string& command, const std::function<int(BoardView&)>& answer) = 0;
    // Added to each command's footer: the program's own exit statuses.
    virtual std::string MoreStatuses() const { return ""; }
    // Where result looks for a staging file when the request is gone.
    virtual std::string WhereFilesAre() const = 0;
};

class StatusCommand : public programs::Command {
public:
    explicit StatusCommand(std::unique_ptr<BoardAccess> access) : access_(std::move(access)) {}
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    std::unique_ptr<BoardAccess> access_;
    bool json_ = false;
};

class CancelCommand : public programs::Command {
public:
    explicit CancelCommand(std::unique_ptr<BoardAccess> access) : access_(std::move(access)) {}
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    std::unique_ptr<BoardAccess> access_;
    bool keepFile_ = false;
};

class ResultCommand : public programs::Command {
public:
    explicit ResultCommand(std::unique_ptr<BoardAccess> access) : access_(std::move(access)) {}
    CLI::App* Declare(CLI::App& app) override;
    int Execute() override;

private:
    std::unique_ptr<BoardAccess> access_;
    std::string file_;
    bool json_ = false;
};

} // namespace request
