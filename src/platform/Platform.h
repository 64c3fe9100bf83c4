#pragma once
// The platform the program runs on. Whatever starts the program installs
// the services before the entry runs; every layer reaches them here.
#include "platform/Bios.h"
#include "platform/Clock.h"
#include "platform/Dos.h"
#include "platform/LowMemory.h"
#include "platform/Machine.h"
#include "platform/Screen.h"
#include "platform/Variables.h"

namespace platform {

struct Services {
    Machine* machine = nullptr;
    LowMemory* lowMemory = nullptr;
    Dos* dos = nullptr;
    Bios* bios = nullptr;
    Screen* screen = nullptr;
    Clock* clock = nullptr;
    // Optional: when set, firmware variables go here instead of the SMI.
    Variables* variables = nullptr;
};

// The services of a backend that gives them all; the variable transport is
// optional.
Services Compose(Machine& machine, LowMemory& lowMemory, Dos& dos, Bios& bios, Screen& screen, Clock& clock,
                 Variables* variables = nullptr);

void Install(const Services& services);
const Services& Current();

} // namespace platform
