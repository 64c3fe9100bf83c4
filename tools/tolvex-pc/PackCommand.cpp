/*
 * Runs pack: PackTool builds the package, then the output takes the program file's permissions.
 */
#include "PackCommand.h"

#include <filesystem>

#include <CLI/CLI.hpp>

#include "Package.h"
#include "host/Interrupts.h"
#include "programs/CommandError.h"
#include "programs/HostFiles.h"

namespace tolvexpc {

CLI::App* PackCommand::Declare(CLI::App& app) {
    CLI::App* sub = app.add_subcommand(
        "pack", "Write a packaged tool: the program file, the leading area, the image and the trailer");
    sub->add_option("--program", program_, "the tool's program file (holding its Place_Offset record)")->required();
    sub->add_option("--image", image_, "the flash image to carry")->required();
    sub->add_option("-o,--output", output_, "packaged tool file to write")->required();
    sub->add_flag("--allow-unchecked", allowUnchecked_, "pack an image that holds no valid \"$CN1368$\" block");
    return sub;
}

int PackCommand::Execute() {
    // Caught before PackTool starts, so a signal during the copy stops it and its temporary file
    // is removed.
    host::CatchInterrupts();
    PackTool(program_, image_, output_, allowUnchecked_);
    // A packaged program stays runnable like the program it was made from.
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::file_status status = fs::status(program_, ignored);
    // If reading the program's status fails, the permissions are left as written; a failure to set
    // them is ignored too, since the error_code overloads don't throw.
    if (!ignored) fs::permissions(output_, status.permissions(), fs::perm_options::replace, ignored);
    return 0;
}

} // namespace tolvexpc
