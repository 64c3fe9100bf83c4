/*
 * Makes the kernel calls the backend needs: flushing file systems, rebooting, loading a module
 * through modprobe, and pinning the process to one processor. Failures come back as an errno or
 * false rather than as exceptions.
 */
#include <cerrno>

#include <sched.h>
#include <spawn.h>
#include <sys/reboot.h>
#include <sys/wait.h>
#include <unistd.h>

#include "linux/Kernel.h"

extern char** environ;

namespace linuxpc {

void RealKernel::Sync() { sync(); }

int RealKernel::Reboot() {
    reboot(RB_AUTOBOOT);
    // reboot returns only when it fails, so errno here describes the refusal.
    return errno;
}

bool RealKernel::LoadModule(const std::string& name) {
    std::string program = "modprobe";
    char* argv[] = {program.data(), const_cast<char*>(name.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "modprobe", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    // A wait cut short by a signal is retried; any other error counts as a failed load, and
    // success needs modprobe to exit with status 0.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int RealKernel::PinToProcessor(unsigned cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0 ? 0 : errno;
}

} // namespace linuxpc
