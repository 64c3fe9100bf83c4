#pragma once
// What the compiler's output expects of a C++ runtime: static construction
// and destruction, and the ends the library cannot recover from.

namespace dos {

void RunStaticConstructors();
// The destructors registered by constructed statics, last first.
void RunStaticDestructors();
// Ends the run on an error the program cannot go on from (no memory for an
// object it must have): one line on standard error, status 3.
[[noreturn]] void FatalError(const char* text);

} // namespace dos
