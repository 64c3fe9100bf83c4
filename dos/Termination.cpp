/*
 * Writes text to standard error through INT 21h function 40h, and ends the program with function
 * 4Ch after the interrupt vectors taken at start are given back; MachineStopped uses both to
 * report a fault.
 */
#include "dos/Termination.h"

#include <cstring>

#include "dos/Interrupts.h"
#include "platform/Machine.h"

extern "C" void RestoreVectors();

namespace dos {

void WriteError(const char* text) {
    InterruptRegisters r;
    const FarAddress at = Far(text);
    r.eax = 0x4000;
    r.ebx = 2;
    r.ecx = static_cast<uint32_t>(std::strlen(text));
    r.ds = at.segment;
    r.edx = at.offset;
    Interrupt(0x21, r);
}

void Terminate(uint8_t status) {
    RestoreVectors();
    InterruptRegisters r;
    // Function 4Ch goes in AH and the status in AL; the empty loop after the call keeps the
    // noreturn promise should DOS ever return.
    r.eax = 0x4C00u | status;
    Interrupt(0x21, r);
    for (;;) {}
}

void MachineStopped(const char* text) {
    WriteError("tolvex: the machine stopped: ");
    WriteError(text);
    WriteError("\r\n");
    Terminate(platform::FaultStatus);
}

} // namespace dos
