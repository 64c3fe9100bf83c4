/*
 * Runs the static constructors listed in the linker's init array, and keeps the destructors those
 * statics register through __cxa_atexit in a fixed table of 32, to run in reverse on request.
 * Errors the runtime cannot recover from end the program with one line on standard error and
 * status 3.
 */
#include "dos/runtime/CxxSupport.h"

#include <cstddef>
#include <new>

#include "dos/Termination.h"

extern "C" {
using Constructor = void (*)();
extern Constructor __init_array_start[];
extern Constructor __init_array_end[];
void* __dso_handle = nullptr;
}

namespace {

struct ExitHandler {
    void (*function)(void*);
    void* object;
};
// Statics with destructors: the console's streams and the services.
constexpr int kExitHandlers = 32;
ExitHandler handlers[kExitHandlers];
int handlerCount = 0;

} // namespace

namespace dos {

void RunStaticConstructors() {
    for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
}

void RunStaticDestructors() {
    // Pops from the top, so the last registered destructor runs first and handlerCount ends at 0.
    while (handlerCount > 0) {
        const ExitHandler h = handlers[--handlerCount];
        h.function(h.object);
    }
}

void FatalError(const char* text) {
    WriteError("tolvex: ");
    WriteError(text);
    WriteError("\r\n");
    Terminate(3);
}

} // namespace dos

extern "C" int __cxa_atexit(void (*function)(void*), void* object, void*) {
    // A full table refuses the registration with -1, and that static's destructor is not run.
    if (handlerCount == kExitHandlers) return -1;
    handlers[handlerCount++] = ExitHandler{function, object};
    return 0;
}

extern "C" void __cxa_pure_virtual() { dos::FatalError("pure virtual function called"); }

namespace std {
const nothrow_t nothrow{};
void __throw_bad_alloc() { dos::FatalError("out of memory"); }
void __throw_bad_array_new_length() { dos::FatalError("out of memory"); }
void __throw_length_error(const char*) { dos::FatalError("out of memory"); }
} // namespace std
