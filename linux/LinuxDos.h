#pragma once
// The DOS services on Linux: the shared DOS file layer on mounted folders,
// with "pause" waiting for one key of the terminal (no line end needed)
// rather than a whole line.
#include "host/dos/DosServices.h"

namespace linuxpc {

class LinuxDos : public host::DosServices {
public:
    using host::DosServices::DosServices;

protected:
    bool WaitForKey() override;
};

} // namespace linuxpc
