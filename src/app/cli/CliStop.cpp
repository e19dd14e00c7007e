/*
 * Turns the first SIGINT or SIGTERM into a flag that the running work polls through StopSignal,
 * and puts the earlier handlers back when the guard object ends. The flag is not cleared then, so
 * a stop can still be read afterwards.
 */
#include "CliStop.h"

#include <signal.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

struct sigaction previousInterrupt;
struct sigaction previousTerminate;

extern "C" void RecordStopSignal(int signal) {
    // SA_RESETHAND resets each signal by itself, so a SIGTERM after a SIGINT still arrives here;
    // the first one stays recorded.
    if (stopSignal == 0) {
        stopSignal = signal;
    }
}

}  // namespace

TStopSignals::TStopSignals() {
    struct sigaction action {};
    action.sa_handler = RecordStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep the client's file work whole; the stop is read between removals.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

TStopSignals::~TStopSignals() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
}

int StopSignal() {
    return stopSignal;
}
