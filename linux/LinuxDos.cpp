#include "linux/LinuxDos.h"

#include <cerrno>
#include <iostream>

#include <termios.h>
#include <unistd.h>

#include "host/Interrupts.h"

namespace linuxpc {

bool LinuxDos::WaitForKey() {
    if (!Console().inIsTerminal || Console().in != &std::cin) return host::DosServices::WaitForKey();
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return host::DosServices::WaitForKey();
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key = 0;
    // A read a caught Ctrl-C interrupted ends the wait; other interruptions do not.
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR && host::InterruptSignal() == 0) {}
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    host::StopIfInterrupted();
    return false; // not echoed: the line end is still to be written
}

} // namespace linuxpc
