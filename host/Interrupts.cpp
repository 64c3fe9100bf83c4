#include "host/Interrupts.h"

#include <csignal>
#include <cstring>
#include <string>

#include "host/RunEnd.h"

namespace host {
namespace {

volatile std::sig_atomic_t noted = 0;

extern "C" void OnInterrupt(int signal) { noted = signal; }

} // namespace

void CatchInterrupts() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a waiting read returns
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or SSH session ends the run as SIGTERM does.
    sigaction(SIGHUP, &action, nullptr);
    // A closed standard output is a write error the run goes on past, not
    // the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
}

int InterruptSignal() { return noted; }

void NoteInterrupt(int signal) { noted = signal; }

void ClearInterrupt() { noted = 0; }

void StopIfInterrupted() {
    int signal = noted;
    if (signal == 0) return;
    throw RunEnd{EndKind::Interrupted, 128 + signal, InterruptText(signal)};
}

std::string InterruptText(int signal) {
    switch (signal) {
    case SIGINT: return "interrupted (SIGINT)";
    case SIGTERM: return "interrupted (SIGTERM)";
    case SIGHUP: return "interrupted (SIGHUP)";
    default: return "interrupted (signal " + std::to_string(signal) + ")";
    }
}

} // namespace host
