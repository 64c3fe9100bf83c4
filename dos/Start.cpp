// TOLVEX.EXE after its start-up code: the program's statics, the platform
// services of DOS and the BIOS, the arguments from the PSP's command tail,
// then the tool's entry. The program ends through DOS (or the restart),
// never by returning here.
#include <cstdint>

#include "app/Entry.h"
#include "dos/DosBios.h"
#include "dos/DosClock.h"
#include "dos/DosLowMemory.h"
#include "dos/DosMachine.h"
#include "dos/DosScreen.h"
#include "dos/DosServices.h"
#include "dos/Interrupts.h"
#include "dos/runtime/CxxSupport.h"
#include "platform/Platform.h"

extern "C" void InstallVectors();

namespace {

constexpr uint16_t CommandTailAt = 0x80; // in the PSP: a length byte, the text
constexpr int kLargestArguments = 40;

char tail[128];
char* arguments[kLargestArguments + 1];

// Splits the command tail at blanks as the DOS C library does; text in
// double quotes is one argument, without its quotes.
int SplitCommandTail(char* program) {
    const uint8_t length = dos::PeekFar8(dos::Psp(), CommandTailAt);
    int n = 0;
    for (uint8_t i = 0; i < length && i < 127; ++i) {
        const char c = static_cast<char>(dos::PeekFar8(dos::Psp(), static_cast<uint16_t>(CommandTailAt + 1 + i)));
        if (c == '\r') break;
        tail[n++] = c;
    }
    tail[n] = '\0';
    int argc = 0;
    arguments[argc++] = program;
    char* read = tail;
    while (argc < kLargestArguments) {
        while (*read == ' ' || *read == '\t') ++read;
        if (*read == '\0') break;
        char* write = read;
        arguments[argc++] = write;
        bool quoted = false;
        for (; *read != '\0' && (quoted || (*read != ' ' && *read != '\t')); ++read) {
            if (*read == '"') {
                quoted = !quoted;
            } else {
                *write++ = *read;
            }
        }
        if (*read != '\0') ++read;
        *write = '\0';
    }
    arguments[argc] = nullptr;
    return argc;
}

} // namespace

extern "C" [[noreturn]] void DosStart() {
    InstallVectors();
    dos::RunStaticConstructors();

    static dos::DosMachine machine;
    static dos::DosLowMemory lowMemory;
    static dos::DosServices services;
    static dos::DosBios bios;
    static dos::DosScreen screen;
    static dos::DosClock clock;
    platform::Install(platform::Compose(machine, lowMemory, services, bios, screen, clock));

    const int argc = SplitCommandTail(const_cast<char*>(services.ProgramPath()));
    services.Exit(ToolMain(argc, arguments));
}
