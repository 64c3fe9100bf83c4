#pragma once
// The system calls with effects beyond the process: flushing file systems,
// restarting the machine, loading a kernel module and keeping the process
// on one processor. Tests record them.
#include <string>

namespace linuxpc {

class Kernel {
public:
    virtual ~Kernel() = default;
    virtual void Sync() = 0;
    // Restarts the machine; returns only when the kernel refused (the errno).
    virtual int Reboot() = 0;
    // modprobe NAME; true when it reported success.
    virtual bool LoadModule(const std::string& name) = 0;
    // Runs this thread on processor `cpu` only; 0 or the errno.
    virtual int PinToProcessor(unsigned cpu) = 0;
};

class RealKernel : public Kernel {
public:
    void Sync() override;
    int Reboot() override;
    bool LoadModule(const std::string& name) override;
    int PinToProcessor(unsigned cpu) override;
};

} // namespace linuxpc
