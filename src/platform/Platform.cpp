/*
 * Keeps one program-wide Services value: Compose bundles the backend objects by address, Install
 * copies a bundle in and Current hands it back.
 */
#include "platform/Platform.h"

namespace platform {

namespace {
// Every pointer stays null until Install runs.
Services installed;
}

Services Compose(Machine& machine, LowMemory& lowMemory, Dos& dos, Bios& bios, Screen& screen, Clock& clock,
                 Variables* variables) {
    return Services{&machine, &lowMemory, &dos, &bios, &screen, &clock, variables};
}

void Install(const Services& services) { installed = services; }

const Services& Current() { return installed; }

} // namespace platform
