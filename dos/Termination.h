#pragma once
// How the program ends under DOS: the interrupt vectors it took are given
// back first, then INT 21h function 4Ch with the status.
#include <cstdint>

namespace dos {

// Text to standard error (handle 2).
void WriteError(const char* text);
[[noreturn]] void Terminate(uint8_t status);
// A processor fault: "tolvex: the machine stopped: TEXT" on standard error,
// status 3, as the hosted programs report it.
[[noreturn]] void MachineStopped(const char* text);

} // namespace dos
