#pragma once
// The DOS layer alone installed as the platform: drive C: is the process's
// fuzz folder, standard output and input are string streams, and the clock
// is fixed.
#include <memory>
#include <sstream>

#include "host/Clocks.h"
#include "host/dos/DosServices.h"
#include "platform/Platform.h"
#include "support/FuzzSupport.h"

struct DosRig {
    DosRig() : clock(1772359200) {
        host::DosConfig config;
        config.drives['C'] = FuzzFolder().string();
        config.programPath = "C:\\PKG\\TOLVEX.EXE";
        host::HostConsole console;
        console.out = &out;
        console.in = &in;
        dos = std::make_unique<host::DosServices>(config, console);
        platform::Services services;
        services.dos = dos.get();
        services.clock = &clock;
        platform::Install(services);
    }
    // Empties what the last input wrote to standard output.
    void Reset() {
        out.str("");
        out.clear();
    }
    std::ostringstream out;
    std::istringstream in;
    host::FixedClock clock;
    std::unique_ptr<host::DosServices> dos;
};
