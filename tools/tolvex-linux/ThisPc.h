#pragma once
// This PC as the commands other than probe reach it: the firmware variable
// transport chosen with --variables, and the board after the restart read
// through the ports and physical memory (status, cancel, result, and run's
// --skip-if-staged).
#include <memory>
#include <string>

#include "linux/BoardAfterRestart.h"
#include "linux/BootMode.h"
#include "linux/LinuxPc.h"

namespace CLI {
class App;
}

namespace tolvexlinux {

// Declares --variables smi|efivarfs on the subcommand.
void DeclareVariables(CLI::App& sub, std::string& variables);

// The transport --variables names (empty: efivarfs when it is mounted, else
// the SMI); programs::CommandError for efivarfs when it is not mounted.
linuxpc::Transport ChosenTransport(const std::string& variables, const linuxpc::Root& root);

// The board after the restart, opened for reading; writable only for the
// SMI, whose call is a port write.
class ThisPcBoard {
public:
    ThisPcBoard(const linuxpc::Root& root, linuxpc::Transport transport);
    // The errno of opening the ports (iopl); 0 when Board() can be used.
    int OpenError() const { return openError_; }
    linuxpc::BoardAfterRestart& Board() { return *board_; }

private:
    linuxpc::RealInstructions instructions_;
    linuxpc::RealKernel kernel_;
    int openError_ = 0;
    std::unique_ptr<linuxpc::LinuxPc> pc_;
    std::unique_ptr<linuxpc::BoardAfterRestart> board_;
};

} // namespace tolvexlinux
